#include "settings/initialize_persistent_store.hpp"

#include <optional>
#include <vector>

#include "logging/log.hpp"

namespace settings {
namespace {

const logging::Target log_target("orvelle::settings");

// The defaults written when a key is missing, in the order they are written.
struct DefaultSetting {
  PersistentStoreKey key;
  nlohmann::ordered_json value;
};

std::vector<DefaultSetting> startup_defaults() {
  return {
      {PersistentStoreKey::AutoUpdate, true},
      {PersistentStoreKey::Username, nullptr},
      {PersistentStoreKey::ThemePreference, plain_form(UserThemePreference::system)},
      {PersistentStoreKey::PdfContentThemePreference, plain_form(PdfContentThemePreference::light)},
  };
}

}  // namespace

void initialize_persistent_store(SettingsStore& store, const StoreStartupHooks& hooks) {
  auto opened = store.open();
  if (!opened) {
    log_target.error("{}", opened.error().text());
    hooks.report_error(opened.error());
    return;
  }
  SettingsFile& file = **opened;

  if (auto stored = file.get(PersistentStoreKey::ThemePreference)) {
    const auto theme = parse_stored_user_theme(*stored);
    // "system" needs nothing at start-up: nothing has overridden the desktop yet.
    if (theme && *theme != UserThemePreference::system) hooks.apply_theme(*theme);
  }

  std::optional<SettingsError> first_failure;
  for (auto& setting : startup_defaults()) {
    if (file.has(setting.key)) continue;
    auto saved = file.set_and_save(setting.key, std::move(setting.value));
    // The value stays in memory and goes out with the next good save; the
    // user hears of the failure once rather than not at all.
    if (!saved && !first_failure) first_failure = saved.error();
  }
  if (first_failure) hooks.report_error(*first_failure);
}

}  // namespace settings
