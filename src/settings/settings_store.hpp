#pragma once
// The settings file "orvelle-settings.json": one JSON object of the user's
// application-wide preferences. The store loads it once and hands every user
// the same in-memory object; each change is followed by a save of the whole
// object, written atomically. A file that exists but cannot be read, or is
// not a JSON object, is never replaced: opening fails with an error that
// says so, every time, until the user mends or removes the file.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/settings_access.hpp"
#include "settings/persistent_store_key.hpp"
#include "util/expected.hpp"

namespace settings {

inline constexpr const char* kSettingsFileName = "orvelle-settings.json";

struct SettingsError {
  enum class Kind { Unreadable, Corrupt, WriteFailed };
  Kind kind;
  std::filesystem::path path;
  std::string detail;
  std::string text() const;
};

// The loaded object. All access is serialised; no caller holds it across an
// await, and a save writes the object as it is at that moment.
class SettingsFile {
 public:
  SettingsFile(std::filesystem::path path, nlohmann::ordered_json object);

  std::optional<nlohmann::ordered_json> get(PersistentStoreKey key) const;
  bool has(PersistentStoreKey key) const;
  void set(PersistentStoreKey key, nlohmann::ordered_json value);
  util::Expected<std::monostate, SettingsError> save();
  // set, then save.
  util::Expected<std::monostate, SettingsError> set_and_save(PersistentStoreKey key, nlohmann::ordered_json value);

  nlohmann::ordered_json snapshot() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  const std::filesystem::path path_;
  mutable std::mutex mutex_;
  nlohmann::ordered_json object_;
  std::mutex write_mutex_;  // one write at a time, in the order saves were asked
};

class SettingsStore final : public app::SettingsAccess {
 public:
  // `folder` holds the settings file (the XDG config folder in the app).
  explicit SettingsStore(std::filesystem::path folder);

  // The shared object, loaded on first use. A missing file is an empty
  // object (it is written by the first save).
  util::Expected<std::shared_ptr<SettingsFile>, SettingsError> open();

  std::filesystem::path file_path() const { return folder_ / kSettingsFileName; }

  // One key through the shared object; errors as the user reads them. A key
  // the application does not know is an error.
  util::Expected<std::optional<nlohmann::ordered_json>, std::string> read(std::string_view key) override;
  util::Expected<std::monostate, std::string> write(std::string_view key, nlohmann::ordered_json value) override;

 private:
  const std::filesystem::path folder_;
  std::mutex mutex_;
  std::shared_ptr<SettingsFile> loaded_;
};

}  // namespace settings
