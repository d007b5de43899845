#pragma once
// Entry points: read a described type from JSON text or from a parsed value,
// and write it as compact JSON text or as a parsed value.
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "file_struct/json_io/codec.hpp"
#include "file_struct/json_io/enumeration.hpp"
#include "file_struct/json_io/json_builder.hpp"
#include "file_struct/json_io/record.hpp"
#include "file_struct/json_io/text_source.hpp"
#include "file_struct/json_io/value_source.hpp"
#include "util/expected.hpp"

namespace file_struct::json_io {

template <class T>
using ReadResult = util::Expected<T, ReadError>;

// The whole text must be one value of T, with only white space around it.
template <class T>
ReadResult<T> read_text(std::string_view text) {
  TextSource source(text);
  T out;
  if constexpr (std::is_scalar_v<T>) out = T{};  // keeps optimised builds from warning of an unset scalar
  if (!read_next(source, out) || !source.finish_text()) return util::unexpected(source.take_error());
  return out;
}

// Reads from a value that is left intact.
template <class T>
ReadResult<T> read_value(const nlohmann::ordered_json& value) {
  ValueSource source(value);
  T out;
  if constexpr (std::is_scalar_v<T>) out = T{};  // keeps optimised builds from warning of an unset scalar
  if (!read_next(source, out)) return util::unexpected(source.take_error());
  return out;
}

// Reads from a value that is used up: its strings move into the record.
template <class T>
ReadResult<T> read_value(nlohmann::ordered_json&& value) {
  ValueSource source(value, ValueSource::Consume{});
  T out;
  if constexpr (std::is_scalar_v<T>) out = T{};  // keeps optimised builds from warning of an unset scalar
  if (!read_next(source, out)) return util::unexpected(source.take_error());
  return out;
}

template <class T>
void write_text(std::string& out, const T& value) {
  TextSink sink(out);
  write_one(sink, value);
}

template <class T>
std::string write_text(const T& value) {
  std::string out;
  write_text(out, value);
  return out;
}

template <class T>
nlohmann::ordered_json write_value(const T& value) {
  ValueSink sink;
  write_one(sink, value);
  return sink.take();
}

// Parses JSON text into a value: the text path's syntax errors and nesting
// limit, numbers kept as unsigned, signed or floating, and of a key given
// twice in one object the last value at the first place.
// With `lifted`, that member of the outermost object is left out (see
// LiftedString); its view stays valid as long as the text.
ReadResult<nlohmann::ordered_json> parse_json_text(std::string_view text, LiftedString* lifted = nullptr);

}  // namespace file_struct::json_io
