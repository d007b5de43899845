#pragma once
// How the plain settings are read and written: the user name (trimmed; an
// empty or non-string value is no name) and the automatic update switch.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace settings {

std::optional<std::string> read_username(const std::optional<nlohmann::ordered_json>& stored);
// The stored form of a chosen name: the trimmed text, or null when empty.
nlohmann::ordered_json username_value(const std::optional<std::string>& name);

// What the "auto_update" getter answers: true unless the stored value is the
// boolean false.
bool read_auto_update(const std::optional<nlohmann::ordered_json>& stored);
// Whether the start-up update check runs: only for the boolean true.
bool auto_update_enabled(const std::optional<nlohmann::ordered_json>& stored);

std::string_view trim_white_space(std::string_view text);

}  // namespace settings
