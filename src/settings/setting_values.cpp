/*
 * Converts stored JSON values to a user name and update flags, and a name back to JSON, with a
 * fixed answer for missing or wrongly typed input.
 */
#include "settings/setting_values.hpp"

namespace settings {

// The result views the caller's characters, so both username functions copy it.
std::string_view trim_white_space(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

std::optional<std::string> read_username(const std::optional<nlohmann::ordered_json>& stored) {
  if (!stored || !stored->is_string()) return std::nullopt;
  const auto trimmed = trim_white_space(stored->get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

nlohmann::ordered_json username_value(const std::optional<std::string>& name) {
  if (!name) return nullptr;
  const auto trimmed = trim_white_space(*name);
  if (trimmed.empty()) return nullptr;
  return std::string(trimmed);
}

bool read_auto_update(const std::optional<nlohmann::ordered_json>& stored) {
  return !(stored && stored->is_boolean() && !stored->get<bool>());
}

// A missing or non-boolean value gives false here but true in read_auto_update, so the two agree
// only once a boolean is stored.
bool auto_update_enabled(const std::optional<nlohmann::ordered_json>& stored) {
  return stored && stored->is_boolean() && stored->get<bool>();
}

}  // namespace settings
