#pragma once
// The user's application-wide settings as the rooms reach them through the
// application handle: one JSON value per key (the key as the settings file
// writes it), each write saved at once. The settings store implements it;
// an error is the store's text, meant for the user.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "util/expected.hpp"

namespace app {

class SettingsAccess {
 public:
  virtual ~SettingsAccess() = default;
  // The stored value, or none when the key is absent.
  virtual util::Expected<std::optional<nlohmann::ordered_json>, std::string> read(std::string_view key) = 0;
  virtual util::Expected<std::monostate, std::string> write(std::string_view key, nlohmann::ordered_json value) = 0;
};

}  // namespace app
