#pragma once
// Helpers for the records that are read key by key instead of by the record
// rules: the whole value is taken as a parsed JSON value first, so a key
// given twice keeps its last value and a value of another kind can stand for
// the defaults.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "file_struct/json_io/json_io.hpp"
#include "util/expected.hpp"

namespace file_struct::tolerant {

// The value under `key` when `value` is an object that has it (null included).
inline const nlohmann::ordered_json* find(const nlohmann::ordered_json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

// Reads a described type by the record rules; the error is the bare message.
template <class T>
std::optional<std::string> read_into(const nlohmann::ordered_json& value, T& out) {
  auto read = json_io::read_value<T>(value);
  if (!read) return std::move(read.error().message);
  out = std::move(*read);
  return std::nullopt;
}

template <class T>
using FromJson = util::Expected<T, std::string> (*)(const nlohmann::ordered_json& value);

// Inside a record read: takes the whole value at the source and builds the
// record from it; a failure ends the read with the message, placed (on the
// text path) behind the value.
template <class T>
bool read_whole_value(json_io::Source& source, const json_io::Head& head, T& out, FromJson<T> from_json) {
  nlohmann::ordered_json value;
  if (!source.rest_as_json(head, value)) return false;
  auto read = from_json(value);
  if (!read) return source.fail(std::move(read.error()));
  out = std::move(*read);
  return true;
}

}  // namespace file_struct::tolerant
