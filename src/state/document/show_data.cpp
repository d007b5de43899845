/*
 * Reads a show out of the show document's JSON, tells whether two shows differ in what gets saved,
 * and picks the user whose settings drive windows and menus. Both JSON entries parse the text and
 * end in the same record reader; one of them empties the cue list first. The readers hand failures
 * back as text, while the helpers that take a parsed show fall back to null, an empty result or
 * edit mode. Three fallback chains choose a user, and they differ: one for a new user's template,
 * one for window states, one for menus.
 */
#include "state/document/show_data.hpp"

#include <algorithm>

#include "file_struct/json_io/json_io.hpp"

namespace document_state {

namespace json_io = file_struct::json_io;

namespace {

// The pointer looks into the show's own map, so it must not outlive the show or that entry.
const file_struct::UserSettings* entry_of(const ShowFile& show, const std::optional<std::string>& name) {
  if (!name) return nullptr;
  auto found = show.user_settings_by_username.find(*name);
  return found == show.user_settings_by_username.end() ? nullptr : &found->second;
}

// The saved content of one user: everything except the view preferences.
bool same_saved_user_settings(const file_struct::UserSettings& a, const file_struct::UserSettings& b) {
  return a.performance_layout == b.performance_layout && a.widgets_window_layout == b.widgets_window_layout &&
         a.pdf_export_settings == b.pdf_export_settings && a.csv_export_settings == b.csv_export_settings;
}

// The entry a new user's settings start from, as the page copies it: the
// default user's, else "__default__"'s, else the first.
const file_struct::UserSettings* new_user_template(const ShowFile& show) {
  if (auto* entry = entry_of(show, show.default_username)) return entry;
  if (auto* entry = entry_of(show, std::string(file_struct::kDefaultUserName))) return entry;
  if (show.user_settings_by_username.empty()) return nullptr;
  return &show.user_settings_by_username.begin()->second;
}

// The record readers of the current schema, with "defaultUsername" taken
// from the member "root".
util::Expected<ShowFile, std::string> show_file_from_doc_value(nlohmann::ordered_json value) {
  // Read before the value is moved into the record reader below. A missing or non-object "root",
  // or one without the name, leaves no default user; a name of the wrong type fails the whole
  // read.
  std::optional<std::string> default_username;
  if (value.is_object()) {
    auto root = value.find("root");
    if (root != value.end() && root->is_object()) {
      if (auto name = root->find("defaultUsername"); name != root->end()) {
        auto read = json_io::read_value<std::optional<std::string>>(*name);
        if (!read) return util::unexpected(read.error().text());
        default_username = std::move(*read);
      }
    }
  }
  auto show = json_io::read_value<ShowFile>(std::move(value));
  if (!show) return util::unexpected(show.error().text());
  // Replaces whatever the record reader left in this field, even when "root" gave no name.
  show->default_username = std::move(default_username);
  return std::move(*show);
}

}  // namespace

const std::vector<std::string>& show_roots_besides_cues() {
  static const std::vector<std::string> roots = {"cueCategories", "root", "settings", "userSettingsByUsername"};
  return roots;
}

util::Expected<ShowFile, std::string> show_without_cues_from_doc_json(std::string_view text) {
  auto value = json_io::parse_json_text(text);
  if (!value) return util::unexpected(value.error().text());
  // Any cues in the text are dropped unread and the reader still finds a list there. The show view
  // moves its own cues into the result afterwards.
  if (value->is_object()) (*value)[std::string(kCueListRoot)] = nlohmann::ordered_json::array();
  return show_file_from_doc_value(std::move(*value));
}

util::Expected<ShowFile, std::string> show_file_from_doc_json(std::string_view text) {
  auto value = json_io::parse_json_text(text);
  if (!value) return util::unexpected(value.error().text());
  return show_file_from_doc_value(std::move(*value));
}

bool persisted_show_file_changed(const ShowFile& before, const ShowFile& after) {
  if (before.cues != after.cues) return true;
  if (before.cue_categories != after.cue_categories) return true;
  if (before.default_username != after.default_username) return true;
  if (before.settings != after.settings) return true;
  // A user who is gone counts as a change, and so does one whose saved layouts or export settings
  // differ.
  for (const auto& [name, settings] : before.user_settings_by_username) {
    auto other = after.user_settings_by_username.find(name);
    if (other == after.user_settings_by_username.end()) return true;
    if (!same_saved_user_settings(settings, other->second)) return true;
  }
  // A page gives the user it opens for an entry copied from the template
  // when the show has none: that copy is no change the user made.
  const file_struct::UserSettings* seed = new_user_template(before);
  // With one user "A" before, adding "B" with A's saved settings is no change, but "B" with
  // another layout is. If there were no entries before, there is no seed and any added entry
  // counts.
  for (const auto& [name, settings] : after.user_settings_by_username) {
    if (before.user_settings_by_username.contains(name)) continue;
    if (!seed || !same_saved_user_settings(*seed, settings)) return true;
  }
  return false;
}

bool persisted_show_file_changed(std::string_view before_json, std::string_view after_json) {
  auto before = show_file_from_doc_json(before_json);
  auto after = show_file_from_doc_json(after_json);
  // A text that cannot be read counts as changed, so a possible edit is not passed over.
  if (!before || !after) return true;
  return persisted_show_file_changed(*before, *after);
}

// Returns the map's own key rather than the default name, so callers can look it up with `at`
// without a throw.
const std::string* window_state_user(const ShowFile& show) {
  const auto& users = show.user_settings_by_username;
  if (show.default_username) {
    if (auto found = users.find(*show.default_username); found != users.end()) return &found->first;
  }
  if (users.empty()) return nullptr;
  return &users.begin()->first;
}

WindowStates document_window_states_from_show_file(const ShowFile& show) {
  const std::string* user = window_state_user(show);
  if (!user) return {};
  return show.user_settings_by_username.at(*user).view_settings.document_window_states;
}

void set_document_window_states_on_show_file(ShowFile& show, const WindowStates& states) {
  const std::string* user = window_state_user(show);
  if (!user) return;
  show.user_settings_by_username.at(*user).view_settings.document_window_states = states;
}

// Unlike the window states, menus try the local user first: if "Ben" is local without an entry and
// the default "Ann" has one, Ann's settings are used.
const file_struct::UserSettings* menu_state_user(const ShowFile& show, const std::optional<std::string>& local_user) {
  if (auto* entry = entry_of(show, local_user)) return entry;
  if (auto* entry = entry_of(show, show.default_username)) return entry;
  if (show.user_settings_by_username.empty()) return nullptr;
  return &show.user_settings_by_username.begin()->second;
}

ShowViewMode get_show_view_mode_from_show_file(const ShowFile& show, const std::optional<std::string>& local_user) {
  const auto* user = menu_state_user(show, local_user);
  return user ? user->view_settings.show_view_mode : ShowViewMode::editMode;
}

std::vector<file_struct::CueCategoryId> get_visible_cue_category_ids(const ShowFile& show,
                                                                    const std::optional<std::string>& local_user) {
  std::vector<file_struct::CueCategoryId> ids;
  const auto* user = menu_state_user(show, local_user);
  if (!user) return ids;
  // A category without a visibility record is not listed here, even if the show has it.
  for (const auto& [id, visibility] : user->view_settings.cue_category_visibility) {
    if (visibility != file_struct::CueCategoryVisibility::hidden) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace document_state
