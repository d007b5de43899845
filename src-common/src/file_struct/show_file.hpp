#pragma once
// The whole show in the current schema: cues, cue categories, the per-user
// settings of everyone who worked on it, and the show's own settings.
#include <optional>
#include <string>
#include <vector>

#include "file_struct/cue.hpp"
#include "file_struct/cue_category.hpp"
#include "file_struct/json_io/record.hpp"
#include "file_struct/show_settings.hpp"
#include "file_struct/user_settings.hpp"

namespace file_struct {

// The value-initialised show is a new show: the four built-in categories,
// and a "__default__" user who sees all of them.
struct ShowFile {
  std::vector<CueState> cues;
  std::vector<CueCategory> cue_categories = get_default_cue_categories();
  std::optional<std::string> default_username;
  UserSettingsByUsername user_settings_by_username = new_show_user_settings();
  ShowFileSettings settings;
  bool operator==(const ShowFile&) const = default;

  static UserSettingsByUsername new_show_user_settings();
};
const json_io::Record<ShowFile>& describe(json_io::Type<ShowFile>);

}  // namespace file_struct
