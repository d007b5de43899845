#pragma once
// One setting through the application handle's settings port, with the
// settings-store error shown when the store cannot be read or written.
#include <optional>

#include <nlohmann/json.hpp>

#include "app/app_handle.hpp"
#include "settings/persistent_store_key.hpp"

namespace dialogues {

// Nothing when there is no store or it cannot be read (the user is told);
// otherwise the stored value, if any.
std::optional<std::optional<nlohmann::ordered_json>> read_setting(const app::AppHandle& app,
                                                                  settings::PersistentStoreKey key);
// A write that does not reach the disk stays in memory; the user is told,
// since the setting would otherwise be lost silently at the next start.
void write_setting(const app::AppHandle& app, settings::PersistentStoreKey key, nlohmann::ordered_json value);

}  // namespace dialogues
