#pragma once
// Reading older records the way show files reach them: JSON text parsed
// into a value, then read from that value (no positions in messages).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "file_struct/json_io/json_io.hpp"

namespace older_test {

inline std::string fixture_text(std::string_view name) {
  std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/tests/fixtures/older/" + std::string(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline nlohmann::ordered_json parse(std::string_view text) {
  auto parsed = file_struct::json_io::parse_json_text(text);
  if (!parsed) ADD_FAILURE() << "not JSON: " << parsed.error().text();
  return parsed ? std::move(*parsed) : nlohmann::ordered_json();
}

// Reads T from JSON text through a parsed value.
template <class T>
file_struct::json_io::ReadResult<T> read(std::string_view text) {
  return file_struct::json_io::read_value<T>(parse(text));
}

// The message of a read that must fail; "(read)" when it did not.
template <class T>
std::string failure(std::string_view text) {
  auto result = read<T>(text);
  return result ? std::string("(read)") : result.error().message;
}

template <class T>
T must_read(std::string_view text) {
  auto result = read<T>(text);
  if (!result) {
    ADD_FAILURE() << result.error().message << "\n  reading " << text;
    return T{};
  }
  return std::move(*result);
}

}  // namespace older_test
