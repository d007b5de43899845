#pragma once
// Reads records from a parsed JSON value. A borrowed value is left intact; a
// consumed one gives up its strings to the records instead of copying them.
#include <vector>

#include "file_struct/json_io/source.hpp"

namespace file_struct::json_io {

class ValueSource final : public Source {
 public:
  explicit ValueSource(const nlohmann::ordered_json& value);
  struct Consume {};
  ValueSource(nlohmann::ordered_json& value, Consume);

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
  struct Open {
    nlohmann::ordered_json* node;
    size_t index;
  };
  size_t size_of(const Open& open) const;
  void close_if_container(const Head& head);

  nlohmann::ordered_json* next_;  // the value that read_head reads next
  nlohmann::ordered_json* last_ = nullptr;
  bool consume_;
  std::vector<Open> open_;
};

}  // namespace file_struct::json_io
