/*
 * Restores category visibility after an old show has been upgraded, reading the raw JSON the
 * upgrade started from. The flags stored on the raw categories become one map keyed by the
 * upgraded ids. Users whose raw settings held no visibility of their own receive that map, and the
 * others keep theirs.
 */
#include "file_struct/migrations/upgrade/upgrade_chain.hpp"

namespace file_struct::migrations {
namespace {

using Json = nlohmann::ordered_json;

const Json* member(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

// Whether the raw file stored this user's own visibility.
bool stored_visibility(const Json* raw_users, const std::string& name) {
  const Json* user = raw_users ? member(*raw_users, name.c_str()) : nullptr;
  return user && member(*user, "cueCategoryVisibility");
}

}  // namespace

void restore_legacy_v0_10_visibility(ShowFile& show, const Json& raw_file) {
  const Json* raw_show = member(raw_file, "showFile");
  const Json* raw_categories = raw_show ? member(*raw_show, "cueCategories") : nullptr;
  if (!raw_categories || !raw_categories->is_array()) return;
  // Raw and upgraded categories are paired by position, so unequal counts leave the show
  // untouched.
  if (raw_categories->size() != show.cue_categories.size()) return;

  CueCategoryVisibilityMap visibility;
  for (size_t index = 0; index < show.cue_categories.size(); ++index) {
    const Json* visible = member((*raw_categories)[index], "visible");
    // Only an explicit false hides; a missing or non-boolean flag counts as visible.
    const bool hidden = visible && visible->is_boolean() && !visible->get<bool>();
    visibility.insert_or_assign(show.cue_categories[index].id,
                                hidden ? CueCategoryVisibility::hidden : CueCategoryVisibility::visible);
  }
  const Json* raw_users = member(*raw_show, "userSettingsByUsername");
  if (raw_users && !raw_users->is_object()) raw_users = nullptr;
  for (auto& [name, user] : show.user_settings_by_username) {
    if (!stored_visibility(raw_users, name)) user.view_settings.cue_category_visibility = visibility;
  }
}

}  // namespace file_struct::migrations
