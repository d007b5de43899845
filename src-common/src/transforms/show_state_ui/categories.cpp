// The nine cue category transforms: order, creation, reassigning cues, the
// four editable properties, a user's visibility of a category and the
// extensions new cues of a category get.
#include <algorithm>
#include <vector>

#include "file_struct/cue_category.hpp"
#include "transforms/helpers.hpp"
#include "transforms/show_state_ui/arguments.hpp"
#include "transforms/show_state_ui/containers.hpp"
#include "transforms/show_state_ui/show_state_ui.hpp"
#include "util/utf8.hpp"

namespace transforms::show_state_ui {
namespace {

namespace json_io = file_struct::json_io;
using file_struct::CueCategory;
using helpers::obj_find;
using show_state::kCueCategory;
using show_state::validate_stored;

// Short hands are cut to this many characters (code points).
constexpr size_t kShortHandLength = 6;

// The cut counts characters and not bytes, so a multi-byte character is not split. "Lighting"
// becomes "Lighti", and a text of six characters or fewer stays whole.
Json short_hand(const std::string& text) { return std::string(util::utf8_prefix(text, kShortHandLength)); }

// "cueIds": a list of UUID strings, as canonical texts.
struct CueIdsArg {
  // The first bad element fails the whole read, so a partial list is not returned. An empty array
  // is accepted and gives an empty list, and repeated ids are kept.
  Read<std::vector<std::string>> read(Args args) const {
    const Json* list = arg_at(args, 0);
    if (!list) return fail("cueIds argument is required");
    if (!list->is_array()) return fail("cueIds must be an array");
    std::vector<std::string> ids;
    for (const Json& element : *list) {
      if (!element.is_string()) return fail("cueIds must be a list of UUID strings");
      auto canonical = show_state::canonical_uuid_string(element.get_ref<const std::string&>(), "cueIds");
      if (!canonical) return fail(std::move(canonical.error()));
      ids.push_back(std::move(*canonical));
    }
    return ids;
  }
};

// The range check is left to move_item, so an index outside the list leaves the order alone and
// still counts as success. Only a missing or non-array "cueCategories" is an error.
Status move_cue_category(Json& state, double from, double to) {
  auto categories = array_field(state, "cueCategories");
  if (!categories) return fail(std::move(categories.error()));
  move_item(**categories, from, to);
  return done();
}

// The payload value under `key` when `usable` says so, else the default.
template <class Usable>
Json payload_or(const Json& payload, std::string_view key, Usable usable, Json otherwise) {
  // A value of the wrong kind is treated like a missing one: with is_string, {"color": 5} gives
  // "#000000" and no error.
  const Json* value = obj_find(payload, key);
  return value && usable(*value) ? *value : std::move(otherwise);
}

// Builds the whole record apart from the state, checks it, and only then adds it to the list and
// to the users' view settings. The id is generated against the existing categories; an "id" in the
// payload is not read, and neither is any other key that is not named here.
Status create_cue_category(Json& state, const Json* payload) {
  auto categories = array_field(state, "cueCategories");
  if (!categories) return fail(std::move(categories.error()));
  const std::string id = show_state::generate_unique_id(**categories);
  auto is_string = [](const Json& v) { return v.is_string(); };
  // This accepts any value that is there, null included, so badly shaped settings or extensions
  // are not replaced by the default but go on to validate_stored.
  auto present = [](const Json&) { return true; };
  Json category = Json::object();
  category["id"] = id;
  category["fullName"] = payload_or(*payload, "fullName", is_string, "New Category");
  const Json* given_short_hand = obj_find(*payload, "shortHand");
  category["shortHand"] =
      given_short_hand && given_short_hand->is_string() ? short_hand(given_short_hand->get<std::string>()) : Json("NC");
  category["color"] = payload_or(*payload, "color", is_string, "#000000");
  category["settings"] =
      payload_or(*payload, "settings", present, json_io::write_value(file_struct::CueCategorySettings{}));
  category["defaultCueExtensions"] = payload_or(*payload, "defaultCueExtensions", present, Json::array({"flag"}));
  // The check has to come before push_back: a refused record then leaves both the list and the
  // user settings as they were.
  if (auto valid = validate_stored<CueCategory>(category, kCueCategory, id); !valid) return valid;
  (*categories)->push_back(std::move(category));
  // Everyone sees the new category, unless an entry already says otherwise.
  Json* users = obj_find(state, "userSettingsByUsername");
  // The category is already stored here, so a state without a user map is a finished creation and
  // not a failure.
  if (!users || !users->is_object()) return done();
  for (auto& [name, user] : users->items()) {
    if (!user.is_object()) continue;
    // Both levels are made when missing or not objects, so a user who has no view settings yet
    // still gets an entry for the new category.
    Json& view = ensure_child_object(user, "viewSettings", Json::object());
    Json& visibilities = ensure_child_object(view, "cueCategoryVisibility", Json::object());
    if (!visibilities.contains(id)) visibilities[id] = "visible";
  }
  return done();
}

// Points the listed cues at another category. The target must exist, and this is tested before any
// cue is touched, so an unknown category changes nothing. Listed ids that match no cue are passed
// over without an error.
Status reassign_cue_category(Json& state, std::vector<std::string> cue_ids, std::string category_id) {
  Json* categories = obj_find(state, "cueCategories");
  const Json* category = categories ? find_by_id(*categories, category_id) : nullptr;
  if (!category) return fail("cue category " + category_id + " does not exist");
  // Cues receive the id as the category itself holds it, not the text of the argument.
  const Json stored_id = category->at("id");
  Json* cues = obj_find(state, "cues");
  if (!cues || !cues->is_array()) return done();
  for (Json& cue : *cues) {
    const Json* cue_id = obj_find(cue, "id");
    if (cue_id && cue_id->is_string() &&
        std::find(cue_ids.begin(), cue_ids.end(), cue_id->get_ref<const std::string&>()) != cue_ids.end()) {
      cue["cueCategory"] = stored_id;
    }
  }
  return done();
}

// The four property updates: one key of the category, then the record check.
template <std::string_view const& key, class Value>
Status update_category(Json& state, std::string id, Value value) {
  // Edits a copy and writes it back only after validate_stored accepts it, so a refused value
  // leaves the stored category whole. An id that is not in the list is a success without a change.
  auto categories = array_field(state, "cueCategories");
  if (!categories) return fail(std::move(categories.error()));
  Json* stored = find_by_id(**categories, id);
  if (!stored) return done();
  Json category = *stored;
  // A short hand is a std::string just like a name or a color, so it has to be recognised by its
  // key; the last branch would store it uncut. The choice is made at compile time, which also
  // keeps the dereference below away from values that are not pointers.
  if constexpr (key == std::string_view("shortHand")) {
    category[std::string(key)] = short_hand(value);
  } else if constexpr (std::is_same_v<Value, const Json*>) {
    category[std::string(key)] = *value;
  } else {
    category[std::string(key)] = std::move(value);
  }
  if (auto valid = validate_stored<CueCategory>(category, kCueCategory, id); !valid) return valid;
  *stored = std::move(category);
  return done();
}

Status set_cue_category_visibility(Json& state, std::string username, std::string category_id, Json visibility) {
  Json* categories = obj_find(state, "cueCategories");
  // This test comes before the visibility is read, so for an unknown category even a malformed
  // visibility ends in success.
  if (!categories || !find_by_id(*categories, category_id)) return done();
  if (auto read = json_io::read_value<file_struct::CueCategoryVisibility>(visibility); !read) {
    return fail("visibility is invalid: " + read.error().message);
  }
  auto user = UserSettingsEdit::open(state, username);
  if (!user) return fail(std::move(user.error()));
  Json& view = ensure_child_object(user->entry(), "viewSettings", Json::object());
  // An earlier visibility of this category is overwritten; those of other categories stay. The
  // commit follows once the value is in the entry.
  ensure_child_object(view, "cueCategoryVisibility", Json::object())[category_id] = std::move(visibility);
  user->commit();
  return done();
}

// Adds or removes one extension in the stored category. Repeating a call has no further effect:
// enabling "flag" on ["flag"] leaves one entry, and disabling it gives [].
Status set_cue_category_default_extension(Json& state, std::string category_id, std::string extension, bool enabled) {
  auto categories = array_field(state, "cueCategories");
  if (!categories) return fail(std::move(categories.error()));
  Json* category = find_by_id(**categories, category_id);
  if (!category) return done();
  // The list is made even for a removal, so a category without one ends up with [].
  Json& tags = ensure_child_array(*category, "defaultCueExtensions");
  const bool present = std::find(tags.begin(), tags.end(), Json(extension)) != tags.end();
  if (enabled && !present) tags.push_back(extension);
  // Each equal entry goes, not just the first: disabling "a" turns ["a", "flag", "a"] into
  // ["flag"].
  if (!enabled) std::erase(tags.get_ref<Json::array_t&>(), Json(extension));
  return done();
}

// These need to be named objects with static storage, because update_category takes its key as a
// reference template parameter and a string literal cannot be passed there.
constexpr std::string_view kFullName = "fullName";
constexpr std::string_view kColor = "color";
constexpr std::string_view kShortHand = "shortHand";
constexpr std::string_view kSettings = "settings";

}  // namespace

std::span<const TransformRow> category_transforms() {
  // Readers stand in the order of the handler's parameters after the state, and the number in each
  // is the argument's position in the call. Change a handler's signature and its row together.
  static const TransformRow table[] = {
      {"moveCueCategory", with_args(&move_cue_category, NumberArg{0, "fromIndex"}, NumberArg{1, "toIndex"})},
      {"createCueCategory", with_args(&create_cue_category, ObjectArg{0, "cueCategory"})},
      {"reassignCueCategory", with_args(&reassign_cue_category, CueIdsArg{}, UuidArg{1, "newCueCategoryId"})},
      {"updateCueCategoryName",
       with_args(&update_category<kFullName, std::string>, UuidArg{0, "id"}, StringArg{1, "fullName"})},
      {"updateCueCategoryColor",
       with_args(&update_category<kColor, std::string>, UuidArg{0, "id"}, StringArg{1, "color"})},
      {"updateCueCategoryShortName",
       with_args(&update_category<kShortHand, std::string>, UuidArg{0, "id"}, StringArg{1, "shortHand"})},
      {"updateCueCategorySettings",
       with_args(&update_category<kSettings, const Json*>, UuidArg{0, "id"}, ObjectArg{1, "settings"})},
      {"setCueCategoryVisibility", with_args(&set_cue_category_visibility, StringArg{0, "username"},
                                             UuidArg{1, "categoryId"}, ValueArg{2, "visibility"})},
      {"setCueCategoryDefaultExtension", with_args(&set_cue_category_default_extension, UuidArg{0, "categoryId"},
                                                   StringArg{1, "cueExtension"}, BoolArg{2, "enabled"})},
  };
  return table;
}

}  // namespace transforms::show_state_ui
