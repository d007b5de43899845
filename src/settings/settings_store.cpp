#include "settings/settings_store.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include "logging/log.hpp"
#include "shw_file/file_io.hpp"

namespace settings {
namespace {

const logging::Target log_target("orvelle::settings");

using Json = nlohmann::ordered_json;

util::Expected<Json, SettingsError> read_object(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (ec) return util::unexpected(SettingsError{SettingsError::Kind::Unreadable, path, ec.message()});
    return Json::object();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return util::unexpected(SettingsError{SettingsError::Kind::Unreadable, path, "it cannot be opened"});
  std::stringstream content;
  content << in.rdbuf();
  if (in.bad()) return util::unexpected(SettingsError{SettingsError::Kind::Unreadable, path, "reading it failed"});
  Json parsed = Json::parse(content.str(), nullptr, false);
  if (parsed.is_discarded()) {
    return util::unexpected(SettingsError{SettingsError::Kind::Corrupt, path, "it is not valid JSON"});
  }
  if (!parsed.is_object()) {
    return util::unexpected(SettingsError{SettingsError::Kind::Corrupt, path, "it does not hold a JSON object"});
  }
  return parsed;
}

}  // namespace

std::string SettingsError::text() const {
  switch (kind) {
    case Kind::Unreadable:
      return "The settings file " + path.string() + " cannot be read: " + detail + ".";
    case Kind::Corrupt:
      return "The settings file " + path.string() + " is damaged: " + detail +
             ". Settings are not saved until the file is repaired or removed.";
    case Kind::WriteFailed:
      return "The settings could not be saved to " + path.string() + ": " + detail + ".";
  }
  return detail;
}

SettingsFile::SettingsFile(std::filesystem::path path, Json object)
    : path_(std::move(path)), object_(std::move(object)) {}

std::optional<Json> SettingsFile::get(PersistentStoreKey key) const {
  std::lock_guard lock(mutex_);
  auto it = object_.find(std::string(key_text(key)));
  if (it == object_.end()) return std::nullopt;
  return *it;
}

bool SettingsFile::has(PersistentStoreKey key) const {
  std::lock_guard lock(mutex_);
  return object_.contains(std::string(key_text(key)));
}

void SettingsFile::set(PersistentStoreKey key, Json value) {
  std::lock_guard lock(mutex_);
  object_[std::string(key_text(key))] = std::move(value);
}

Json SettingsFile::snapshot() const {
  std::lock_guard lock(mutex_);
  return object_;
}

util::Expected<std::monostate, SettingsError> SettingsFile::save() {
  std::lock_guard write_lock(write_mutex_);
  const std::string text = snapshot().dump(2) + "\n";
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  // Written beside the old file and renamed over it: a failure leaves the old one whole.
  auto written = shw_file::replace_file(path_, text);
  if (!written) {
    SettingsError error{SettingsError::Kind::WriteFailed, path_, written.error()};
    log_target.error("{}", error.text());
    return util::unexpected(std::move(error));
  }
  return std::monostate{};
}

util::Expected<std::monostate, SettingsError> SettingsFile::set_and_save(PersistentStoreKey key, Json value) {
  set(key, std::move(value));
  return save();
}

SettingsStore::SettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

util::Expected<std::shared_ptr<SettingsFile>, SettingsError> SettingsStore::open() {
  std::lock_guard lock(mutex_);
  if (loaded_) return loaded_;
  auto object = read_object(file_path());
  if (!object) return util::unexpected(object.error());
  loaded_ = std::make_shared<SettingsFile>(file_path(), std::move(*object));
  return loaded_;
}

}  // namespace settings
