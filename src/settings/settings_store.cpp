/*
 * Loads a JSON object from disk, keeps it in memory and writes it back whole after a change.
 * SettingsStore::read and write take a key as text, resolve it and the shared SettingsFile through
 * open_key, then act on that object. Once a load has succeeded, memory is the source and a save
 * overwrites what the file holds. Separate locks guard loading, the object and writing.
 */
#include "settings/settings_store.hpp"

#include <system_error>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/json_io/messages.hpp"
#include "logging/log.hpp"
#include "shw_file/file_io.hpp"

namespace settings {
namespace {

const logging::Target log_target("orvelle::settings");

using Json = nlohmann::ordered_json;

// Far above what a settings file of a few keys and five recent files needs.
constexpr size_t kMaxSettingsFileBytes = size_t{16} << 20;

util::Expected<Json, SettingsError> read_object(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing file leaves ec clear and counts as empty settings; ec is set when the path cannot be
  // examined, for example in a folder without search permission.
  if (!std::filesystem::exists(path, ec)) {
    if (ec) return util::unexpected(SettingsError{SettingsError::Kind::Unreadable, path, ec.message()});
    return Json::object();
  }
  // Only a regular file of sensible size is read: a FIFO or device named like
  // the settings file must not hold up the start.
  auto content = shw_file::read_whole_file(path, kMaxSettingsFileBytes);
  if (!content) return util::unexpected(SettingsError{SettingsError::Kind::Unreadable, path, content.error()});
  // The show reader's parser: the same nesting limit, so a hostile file
  // cannot exhaust the stack or make every later save huge.
  auto read = file_struct::json_io::parse_json_text(content->view());
  if (!read) {
    // Both cases are Corrupt and differ only in their text; the parser's message is what tells
    // them apart, so it is compared with the parser's own constant.
    const bool too_deep = read.error().message == file_struct::json_io::messages::kRecursionLimit;
    return util::unexpected(
        SettingsError{SettingsError::Kind::Corrupt, path, too_deep ? "it is nested too deeply" : "it is not valid JSON"});
  }
  Json parsed = std::move(*read);
  // Valid JSON such as [] or 3 stops here, because SettingsFile looks up and assigns by key.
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

// Returns a copy, so the caller can use it without the lock. A key stored as JSON null gives a
// filled optional holding null, unlike an absent key.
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
  // Taken before the snapshot, so an older copy cannot be written over a newer one. snapshot holds
  // mutex_ only while copying, so get and set do not wait for the disk.
  std::lock_guard write_lock(write_mutex_);
  const std::string text = snapshot().dump(2) + "\n";
  std::error_code ec;
  // ec is not examined: if the folder is still missing, replace_file cannot create its temporary
  // file and reports that instead.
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
  // Held during the load as well, so simultaneous first callers share one object. A failed load
  // leaves loaded_ empty, and the next call reads the file again.
  std::lock_guard lock(mutex_);
  if (loaded_) return loaded_;
  auto object = read_object(file_path());
  if (!object) return util::unexpected(object.error());
  loaded_ = std::make_shared<SettingsFile>(file_path(), std::move(*object));
  return loaded_;
}

namespace {

// The key is checked first, so an unknown name fails without touching the file.
util::Expected<std::pair<std::shared_ptr<SettingsFile>, PersistentStoreKey>, std::string> open_key(
    SettingsStore& store, std::string_view text) {
  const auto key = key_from_text(text);
  if (!key) return util::unexpected("Unknown setting " + std::string(text));
  auto file = store.open();
  if (!file) return util::unexpected(file.error().text());
  return std::pair{std::move(*file), *key};
}

}  // namespace

// Success with an empty optional means the key is known but has no stored value.
util::Expected<std::optional<Json>, std::string> SettingsStore::read(std::string_view key) {
  auto opened = open_key(*this, key);
  if (!opened) return util::unexpected(std::move(opened.error()));
  return opened->first->get(opened->second);
}

util::Expected<std::monostate, std::string> SettingsStore::write(std::string_view key, Json value) {
  auto opened = open_key(*this, key);
  if (!opened) return util::unexpected(std::move(opened.error()));
  auto saved = opened->first->set_and_save(opened->second, std::move(value));
  if (!saved) return util::unexpected(saved.error().text());
  return std::monostate{};
}

}  // namespace settings
