#pragma once
// Helpers shared by the migration tests.
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

namespace test_support {

inline bool is_v7(const nlohmann::ordered_json& value) {
  static const std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return value.is_string() && std::regex_match(value.get<std::string>(), pattern);
}

}  // namespace test_support
