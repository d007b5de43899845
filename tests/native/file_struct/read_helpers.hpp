#pragma once
// Reads a record type both ways (straight from JSON text, and from the value
// that text parses to) so one table of cases checks both paths.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "file_struct/container.hpp"
#include "file_struct/json_io/json_io.hpp"

namespace file_struct::testing {

struct Outcome {
  bool ok = false;
  std::string error;  // ReadError::text(): with " at line L column C" on the text path
  std::string written;  // compact text of what was read, when it was read
};

template <class T>
Outcome outcome_of(const json_io::ReadResult<T>& read) {
  if (!read) return Outcome{false, read.error().text(), {}};
  return Outcome{true, {}, json_io::write_text(*read)};
}

template <class T>
Outcome read_from_text(std::string_view text) {
  return outcome_of(json_io::read_text<T>(text));
}

template <class T>
Outcome read_from_value(std::string_view text) {
  auto value = json_io::parse_json_text(text);
  if (!value) return Outcome{false, "(not JSON) " + value.error().text(), {}};
  return outcome_of(json_io::read_value<T>(*value));
}

struct Readers {
  Outcome (*text)(std::string_view);
  Outcome (*value)(std::string_view);
};

template <class T>
constexpr Readers readers_of() {
  return {&read_from_text<T>, &read_from_value<T>};
}

// Record and enumeration types by their names in the cases below.
const Readers& readers(const std::string& type);

}  // namespace file_struct::testing
