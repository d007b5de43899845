#pragma once
// Start-up of the settings store: writes the defaults of the keys that are
// missing and applies the saved appearance. A key that is present is never
// rewritten, whatever its value.
#include <functional>

#include "settings/settings_store.hpp"
#include "settings/theme_preference.hpp"

namespace settings {

struct StoreStartupHooks {
  // Sets the application's appearance (light or dark) before any window opens.
  std::function<void(UserThemePreference)> apply_theme = [](UserThemePreference) {};
  // Shows the settings error dialog; called at most once per start-up.
  std::function<void(const SettingsError&)> report_error = [](const SettingsError&) {};
};

void initialize_persistent_store(SettingsStore& store, const StoreStartupHooks& hooks);

}  // namespace settings
