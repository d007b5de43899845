/*
 * Looks settings up by the text of their key and turns a store failure into a `store_error`
 * dialog, so callers never receive the error text.
 */
#include "dialogues/stored_settings.hpp"

#include "dialogues/message_dialogs.hpp"

namespace dialogues {

std::optional<std::optional<nlohmann::ordered_json>> read_setting(const app::AppHandle& app,
                                                                  settings::PersistentStoreKey key) {
  if (!app.settings) return std::nullopt;
  auto value = app.settings->read(settings::key_text(key));
  if (!value) {
    store_error(app, std::move(value.error()));
    return std::nullopt;
  }
  // The outer optional is now engaged, so a caller can tell an unset key from a failed read.
  return std::move(*value);
}

void write_setting(const app::AppHandle& app, settings::PersistentStoreKey key, nlohmann::ordered_json value) {
  if (!app.settings) return;
  auto saved = app.settings->write(settings::key_text(key), std::move(value));
  if (!saved) store_error(app, std::move(saved.error()));
}

}  // namespace dialogues
