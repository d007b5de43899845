/*
 * Describes a user's settings in schema 0.9.6 by joining two shared runs, the view fields first
 * and then those of the widgets window.
 */
#include "file_struct/older/legacy/v0_9_6.hpp"

#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_9_6 {

const json_io::Record<UserSettings>& describe(json_io::Type<UserSettings>) {
  static constexpr auto fields =
      older::runs::join(older::runs::user_view<UserSettings>(), older::runs::widgets_window<UserSettings>());
  static constexpr json_io::Record<UserSettings> record{"UserSettings", fields};
  return record;
}

}  // namespace file_struct::v0_9_6
