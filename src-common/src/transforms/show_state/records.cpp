/*
 * Reads arguments into typed values or an error message, and finds, removes and names records by
 * id. Lookups compare the stored text exactly, so ids from a payload go through
 * canonical_uuid_string before they reach find_by_id or delete_by_id. UserSettingsEdit holds a
 * copy of one user's entry between open and commit.
 */
#include "transforms/show_state/records.hpp"

#include <unordered_set>

#include "file_struct/user_settings.hpp"
#include "file_struct/uuid.hpp"
#include "transforms/helpers.hpp"
#include "transforms/new_ids.hpp"

namespace transforms::show_state {

using helpers::obj_find;

namespace {

// A record whose "id" is missing or not a string matches nothing, so lookups pass over it and
// deletions keep it.
bool has_id(const Json& record, std::string_view record_id) {
  const Json* stored = obj_find(record, "id");
  return stored && stored->is_string() && stored->get_ref<const std::string&>() == record_id;
}

}  // namespace

Read<const Json*> Payload::read(Args args) const {
  const Json* payload = arg_at(args, at);
  if (!payload || !payload->is_object()) return fail("OSC set payload must be a JSON object");
  // The payload is handed on by pointer, not copied, so a transform that has to alter it makes its
  // own copy, as add_cue does.
  return payload;
}

Read<std::string> UserName::read(Args args) const {
  const Json* name = arg_at(args, at);
  if (!name || !name->is_string()) return fail("username must be a string");
  return name->get<std::string>();
}

Status require_fields(const Json& payload, std::span<const std::string_view> keys) {
  for (const std::string_view key : keys) {
    if (!payload.contains(key)) return fail(std::string(key) + " is required for an add request");
  }
  return done();
}

Read<std::string> canonical_uuid_string(std::string_view text, std::string_view label) {
  auto uuid = file_struct::Uuid::parse(text);
  if (!uuid) return fail(std::string(label) + " must be a valid UUID string");
  // Parsing and printing again gives one spelling to every accepted form, which the exact
  // comparison in has_id depends on.
  return uuid->to_string();
}

Read<std::string> id(const Json& payload) {
  const Json* value = obj_find(payload, "id");
  if (!value || !value->is_string()) return fail("id must be a string");
  return canonical_uuid_string(value->get_ref<const std::string&>(), "id");
}

Read<std::optional<std::string>> optional_id(const Json& payload) {
  const Json* value = obj_find(payload, "id");
  // Null is treated like a missing id and leads to a generated one, while any other value must
  // pass the full check in `id`.
  if (!value || value->is_null()) return std::optional<std::string>();
  auto canonical = id(payload);
  if (!canonical) return fail(std::move(canonical.error()));
  return std::optional<std::string>(std::move(*canonical));
}

std::string generate_unique_id(const Json& records) {
  std::unordered_set<std::string> taken;
  if (records.is_array()) {
    for (const Json& record : records) {
      const Json* stored = obj_find(record, "id");
      if (stored && stored->is_string()) taken.insert(stored->get<std::string>());
    }
  }
  // Uniqueness is checked against this list alone. A random UUID hardly ever clashes, so the loop
  // normally ends on its first round.
  for (;;) {
    std::string candidate = new_uuid_v4();
    if (!taken.contains(candidate)) return candidate;
  }
}

Read<Json*> array_mut(Json& state, std::string_view key) {
  Json* list = obj_find(state, key);
  if (!list || !list->is_array()) return fail("Show state field '" + std::string(key) + "' must be an array");
  return list;
}

Json* find_by_id(Json& records, std::string_view record_id) {
  if (!records.is_array()) return nullptr;
  for (Json& record : records) {
    // The pointer leads into the array, so adding or removing records afterwards can invalidate
    // it.
    if (has_id(record, record_id)) return &record;
  }
  return nullptr;
}

void delete_by_id(Json& records, std::string_view record_id) {
  if (!records.is_array()) return;
  auto& list = records.get_ref<Json::array_t&>();
  std::erase_if(list, [&](const Json& record) { return has_id(record, record_id); });
}

const Json& default_user_settings() {
  static const Json settings = file_struct::json_io::write_value(file_struct::UserSettings{});
  return settings;
}

// Nothing is written here, not even for a user without an entry, so an edit dropped after a failed
// check leaves no trace. The edit keeps a pointer to the users object inside `state`, which must
// stay in place until commit.
Read<UserSettingsEdit> UserSettingsEdit::open(Json& state, std::string_view user) {
  Json* users = obj_find(state, "userSettingsByUsername");
  if (!users || !users->is_object()) return fail("userSettingsByUsername must be an object");
  const Json* stored = obj_find(*users, user);
  if (stored && !stored->is_object()) return fail("user settings must be an object");
  return UserSettingsEdit(*users, std::string(user), stored ? *stored : default_user_settings());
}

// The entry is moved out, so commit is called once, as the last step. Indexing by name creates the
// entry of a new user.
void UserSettingsEdit::commit() { (*users_)[user_] = std::move(entry_); }

}  // namespace transforms::show_state
