#pragma once
// The steps the show transforms are made of: reading a payload and its id,
// finding, adding and merging records of a list by id, checking a record
// against the current schema, and reaching a user's settings.
//
// Adding and merging check the record before anything is written, so a
// transform that fails leaves the document as it was.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "file_struct/json_io/json_io.hpp"
#include "transforms/transform_call.hpp"

namespace transforms::show_state {

// The kind labels that name records in messages.
inline constexpr std::string_view kCue = "Cue";
inline constexpr std::string_view kCueCategory = "Cue category";
inline constexpr std::string_view kTimer = "Timer";
inline constexpr std::string_view kNetworkDestination = "Network destination";
inline constexpr std::string_view kWidget = "Widget";

// The payload argument at `at`: "OSC set payload must be a JSON object".
struct Payload {
  size_t at = 0;
  Read<const Json*> read(Args args) const;
};

// The user name argument at `at`: "username must be a string".
struct UserName {
  size_t at = 0;
  Read<std::string> read(Args args) const;
};

// "{} is required for an add request" for the first key missing (null
// counts as present).
Status require_fields(const Json& payload, std::span<const std::string_view> keys);

// The canonical text of a UUID in any accepted form, else "{label} must be a
// valid UUID string".
Read<std::string> canonical_uuid_string(std::string_view text, std::string_view label);
// The payload's "id": "id must be a string", then the UUID text check.
Read<std::string> id(const Json& payload);
// As `id`, but a missing or null "id" is none.
Read<std::optional<std::string>> optional_id(const Json& payload);

// A new canonical id that no record of the list has as its "id".
std::string generate_unique_id(const Json& records);

// The array under a top-level key: "Show state field '{}' must be an array".
Read<Json*> array_mut(Json& state, std::string_view key);

// The first record whose "id" is the string `id`, or nothing.
Json* find_by_id(Json& records, std::string_view id);
// Removes every record whose "id" is the string `id`.
void delete_by_id(Json& records, std::string_view id);

// Nothing when `record` reads as R; else "{kind} with id {id} is invalid: "
// and the reader's message.
template <class R>
Status validate_stored(const Json& record, std::string_view kind, std::string_view record_id) {
  auto read = file_struct::json_io::read_value<R>(record);
  if (read) return done();
  return fail(std::string(kind) + " with id " + std::string(record_id) + " is invalid: " + read.error().message);
}

// Appends `payload` under the given id (or a new one) once it reads as R:
// "{kind} with id {id} already exists", then the record check. Returns the id.
template <class R>
Read<std::string> insert_new_by_id(Json& records, Json payload, std::optional<std::string> given, std::string_view kind) {
  std::string record_id = given ? std::move(*given) : generate_unique_id(records);
  payload["id"] = record_id;
  if (find_by_id(records, record_id)) {
    return fail(std::string(kind) + " with id " + record_id + " already exists");
  }
  if (auto valid = validate_stored<R>(payload, kind, record_id); !valid) return fail(std::move(valid.error()));
  records.push_back(std::move(payload));
  return record_id;
}

// Writes every key of `payload` but "id" into the record with that id, as a
// shallow merge, once the merged record reads as R: "{kind} with id {id} was
// not found", "{kind} must be an object", then the record check.
template <class R>
Status merge_existing_by_id(Json& records, const Json& payload, std::string_view record_id, std::string_view kind) {
  Json* stored = find_by_id(records, record_id);
  if (!stored) return fail(std::string(kind) + " with id " + std::string(record_id) + " was not found");
  if (!stored->is_object()) return fail(std::string(kind) + " must be an object");
  Json merged = *stored;
  for (const auto& [key, value] : payload.items()) {
    if (key != "id") merged[key] = value;
  }
  if (auto valid = validate_stored<R>(merged, kind, record_id); !valid) return valid;
  *stored = std::move(merged);
  return done();
}

// The JSON form of a new user's settings.
const Json& default_user_settings();

// One user's settings, edited as a copy that only `commit` writes back: a
// user without an entry gets the default one. "userSettingsByUsername must
// be an object", "user settings must be an object".
class UserSettingsEdit {
 public:
  static Read<UserSettingsEdit> open(Json& state, std::string_view user);
  Json& entry() { return entry_; }
  void commit();

 private:
  UserSettingsEdit(Json& users, std::string user, Json entry)
      : users_(&users), user_(std::move(user)), entry_(std::move(entry)) {}
  Json* users_;
  std::string user_;
  Json entry_;
};

}  // namespace transforms::show_state
