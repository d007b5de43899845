/*
 * Two writers that turn the same stream of calls into either JSON text or a JSON tree. The text
 * writer appends to the caller's string and keeps one flag per open array or object to decide
 * where commas go. The tree writer keeps a stack of pointers to its open containers and hangs each
 * new value on the innermost one. Both rely on balanced begin and end calls, and on a key being
 * written right before its value inside an object.
 */
#include "file_struct/json_io/sink.hpp"

#include <cmath>
#include <cstring>

#include "file_struct/json_io/json_builder.hpp"
#include "util/float_text.hpp"

namespace file_struct::json_io {
namespace {

using Json = nlohmann::ordered_json;

bool needs_escape(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

// Length of the run from `i` that needs no escape, eight bytes at a time.
size_t plain_run_end(std::string_view text, size_t i) {
  // Subtracting 1 from a zero byte sets its high bit, so each XOR turns a match into a detectable
  // zero; the last term does the same for bytes below 0x20. A borrow can mark a neighbour by
  // mistake, but only beside a real hit, and the byte loop below finds the exact place.
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const size_t n = text.size();
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    const uint64_t quote = w ^ (ones * '"');
    const uint64_t backslash = w ^ (ones * '\\');
    const uint64_t special = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((w - ones * 0x20) & ~w);
    if (special & highs) break;
    i += 8;
  }
  while (i < n && !needs_escape(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

}  // namespace

void append_json_string(std::string& out, std::string_view value) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < value.size()) {
    const size_t end = plain_run_end(value, i);
    out.append(value.substr(i, end - i));
    if (end >= value.size()) break;
    const auto c = static_cast<unsigned char>(value[end]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    i = end + 1;
  }
  out += '"';
}

// The comma before a member was already written by write_key, so a value after a key adds none. In
// an array, 1 then 2 gives "1,2": the first value only clears the flag, the second sees it
// cleared. At the top level there is no flag and no comma.
void TextSink::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
}

void TextSink::write_null() {
  before_value();
  out_ += "null";
}
void TextSink::write_bool(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}
void TextSink::write_unsigned(uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}
void TextSink::write_signed(int64_t value) {
  before_value();
  out_ += std::to_string(value);
}
void TextSink::write_f32(float value) {
  before_value();
  util::append_json_number(out_, value);
}
void TextSink::write_f64(double value) {
  before_value();
  util::append_json_number(out_, value);
}
void TextSink::write_string(std::string_view value) {
  before_value();
  append_json_string(out_, value);
}
void TextSink::begin_array() {
  before_value();
  out_ += '[';
  first_.push_back(true);
}
void TextSink::end_array() {
  out_ += ']';
  first_.pop_back();
}
void TextSink::begin_object() {
  before_value();
  out_ += '{';
  first_.push_back(true);
}
void TextSink::write_key(std::string_view key) {
  if (!first_.back()) out_ += ',';
  first_.back() = false;
  append_json_string(out_, key);
  out_ += ':';
  after_key_ = true;
}
void TextSink::end_object() {
  out_ += '}';
  first_.pop_back();
}

Json* ValueSink::place(Json value) {
  if (open_.empty()) {
    root_ = std::move(value);
    return &root_;
  }
  // The pointers in open_ stay valid although push_back may move a container's elements: a parent
  // gets no new entry while one of its children is open.
  Json& parent = *open_.back();
  if (parent.is_array()) {
    parent.push_back(std::move(value));
    return &parent.back();
  }
  auto& entries = static_cast<Json::object_t::Container&>(parent.get_ref<Json::object_t&>());
  append_entry(entries, std::move(key_), std::move(value));
  key_.clear();
  // Relies on append_entry having put the new entry last.
  return &entries.back().second;
}

void ValueSink::write_null() { place(nullptr); }
void ValueSink::write_bool(bool value) { place(value); }
void ValueSink::write_unsigned(uint64_t value) { place(value); }
void ValueSink::write_signed(int64_t value) { place(value); }
void ValueSink::write_f32(float value) {
  if (std::isfinite(value)) {
    place(static_cast<double>(value));
  } else {
    place(nullptr);
  }
}
void ValueSink::write_f64(double value) {
  if (std::isfinite(value)) {
    place(value);
  } else {
    place(nullptr);
  }
}
void ValueSink::write_string(std::string_view value) { place(std::string(value)); }
void ValueSink::begin_array() { open_.push_back(place(Json::array())); }
void ValueSink::end_array() { open_.pop_back(); }
void ValueSink::begin_object() { open_.push_back(place(Json::object())); }
// Copied, because the value that takes this key comes in a later call.
void ValueSink::write_key(std::string_view key) { key_.assign(key); }
void ValueSink::end_object() { open_.pop_back(); }

}  // namespace file_struct::json_io
