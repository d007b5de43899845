/*
 * Composes the readers' error texts from what was found and what was expected. The functions for a
 * Head and those for a parsed value run in parallel: in each set, invalid_type and invalid_value
 * wrap that set's own found. Nothing here keeps state or reports an error; the caller gets a
 * string and passes it on.
 */
#include "file_struct/json_io/messages.hpp"

#include <cstdio>

#include "util/float_text.hpp"

namespace file_struct::json_io::messages {
namespace {

// Double quotes, backslashes and control characters escaped, the rest kept.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there,
        // count as below 0x20 and be escaped instead of kept.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char buffer[12];
          std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string found(const Head& head) {
  switch (head.kind) {
    case Found::null: return "null";
    case Found::boolean: return head.boolean ? "boolean `true`" : "boolean `false`";
    case Found::unsigned_integer: return "integer `" + std::to_string(head.unsigned_integer) + "`";
    case Found::signed_integer: return "integer `" + std::to_string(head.signed_integer) + "`";
    case Found::floating: return "floating point `" + util::plain_decimal(head.floating) + "`";
    case Found::string: return "string " + quoted(head.string);
    case Found::array: return "sequence";
    case Found::object: return "map";
  }
  // Every enumerator returns above, so this is reached only by a kind outside the enumeration.
  return "value";
}

std::string invalid_type(const Head& head, std::string_view expected) {
  return "invalid type: " + found(head) + ", expected " + std::string(expected);
}

std::string invalid_value(const Head& head, std::string_view expected) {
  return "invalid value: " + found(head) + ", expected " + std::string(expected);
}

std::string found(const nlohmann::ordered_json& value) {
  using Json = nlohmann::ordered_json;
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string: return "string " + value.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::discarded: break;
  }
  return "value";
}

std::string invalid_type(const nlohmann::ordered_json& value, std::string_view expected) {
  return "invalid type: " + found(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const nlohmann::ordered_json& value, std::string_view expected) {
  return "invalid value: " + found(value) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

std::string invalid_length(size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

// For a length of 5 this reads "invalid length 5, expected fewer elements in array".
std::string fewer_elements(size_t length) { return invalid_length(length, "fewer elements in array"); }

// No tags give an empty string and one tag just its name in backquotes. The separator depends on
// the total count, not on the position, so a list of three or more has commas throughout and no
// final "or".
std::string tag_list(std::span<const std::string_view> tags) {
  std::string out;
  if (tags.size() > 2) out = "one of ";
  for (size_t i = 0; i < tags.size(); ++i) {
    if (i > 0) out += tags.size() == 2 ? " or " : ", ";
    out += '`';
    out += tags[i];
    out += '`';
  }
  return out;
}

// With the tags countUp and countDown, the tag "up" gives "unknown variant `up`, expected
// `countUp` or `countDown`".
std::string unknown_variant(std::string_view tag, std::span<const std::string_view> tags) {
  return "unknown variant `" + std::string(tag) + "`, expected " + tag_list(tags);
}

// Worded to serve as the expected part of invalid_length, as fail_too_short uses it; a count of 0
// takes the plural.
std::string array_form(std::string_view record, size_t field_count) {
  return "struct " + std::string(record) + " with " + std::to_string(field_count) +
         (field_count == 1 ? " element" : " elements");
}

}  // namespace file_struct::json_io::messages
