/*
 * Defines how a stored show is read and which users a new show starts with. The two differ on
 * purpose: absent keys get plainer defaults than the members of a value-initialised ShowFile.
 */
#include "file_struct/show_file.hpp"

namespace file_struct {
namespace {

// A show read without "cueCategories" has none; the built-in four are only
// for new shows.
std::vector<CueCategory> no_categories() { return {}; }

}  // namespace

UserSettingsByUsername ShowFile::new_show_user_settings() {
  UserSettingsByUsername users = default_user_settings_by_username();
  // The default map holds exactly one user, so begin() can be dereferenced.
  users.begin()->second.view_settings.cue_category_visibility = all_visible(get_default_cue_categories());
  return users;
}

const json_io::Record<ShowFile>& describe(json_io::Type<ShowFile>) {
  using F = json_io::Field<ShowFile>;
  // Without "cues" or "settings" the read fails; the other three keys may be absent.
  static constexpr F fields[] = {
      F::required<&ShowFile::cues>("cues"),
      F::defaulted<&ShowFile::cue_categories, &no_categories>("cueCategories"),
      F::defaulted<&ShowFile::default_username>("defaultUsername"),
      F::defaulted<&ShowFile::user_settings_by_username, &default_user_settings_by_username>(
          "userSettingsByUsername"),
      F::required<&ShowFile::settings>("settings"),
  };
  static constexpr json_io::Record<ShowFile> record{"ShowFile", fields};
  return record;
}

}  // namespace file_struct
