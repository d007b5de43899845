#pragma once
// Reads records straight from JSON text, in one pass and without building a
// parsed tree. Every error carries the line and column where it was noticed
// (lines from 1, columns in bytes from 1).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_struct/json_io/source.hpp"

namespace file_struct::json_io {

class TextSource final : public Source {
 public:
  explicit TextSource(std::string_view text, int depth_allowed = kMaxDepth);

  // After the value: only white space may follow ("trailing characters").
  bool finish_text();

  bool read_head(Head& head) override;
  bool next_element(bool& more) override;
  bool next_key(bool& more, std::string_view& key) override;
  bool skip_value() override;
  bool rest_as_json(const Head& head, nlohmann::ordered_json& out) override;
  bool capture(const Head& head, std::unique_ptr<Capture>& out) override;
  bool enum_object_tag(std::string_view& tag) override;
  bool enum_object_end() override;
  bool fail_enum_kind(const Head& head) override;
  bool finish_array() override;
  bool fail(std::string message) override;

 private:
  // Fails at the byte that ends the first `consumed` bytes of the text.
  bool fail_at(size_t consumed, std::string message);
  bool fail_here(std::string message) { return fail_at(pos_ + 1, std::move(message)); }
  bool fail_at_end(std::string message) { return fail_at(text_.size(), std::move(message)); }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  void skip_whitespace();
  // Before the next entry of the innermost array or object: its closing
  // bracket (more = false) or, after the first entry, a comma.
  bool advance(char close, const char* eof_message, const char* separator_message, bool& more);
  bool take_pending_colon();

  bool parse_string(std::string_view& out, std::string** movable);
  bool parse_escape();
  bool parse_hex4(uint32_t& out);
  bool parse_number(Head& head);
  bool parse_literal(std::string_view rest);

  static constexpr uint8_t kFirst = 1;   // no entry read yet
  static constexpr uint8_t kObject = 2;  // an object, not an array
  bool open_container(bool is_object);
  void enter_unlimited(bool is_object);
  void close_container();
  // Skips what is left of the innermost open array or object; with a limit,
  // nesting inside it counts against the remaining depth.
  bool skip_container_rest(bool limited);

  std::string_view text_;
  size_t pos_ = 0;
  int depth_left_;
  bool colon_pending_ = false;
  std::vector<uint8_t> open_;  // per open array or object: kFirst, kObject
  std::string scratch_;        // strings with escapes, unescaped
};

}  // namespace file_struct::json_io
