/*
 * Builds the 0.12.4 default users by instantiating the shared view-based templates with this
 * schema's own UserSettings.
 */
#include "file_struct/older/v0_12_4.hpp"

namespace file_struct::v0_12_4 {

UserSettings default_user_settings() { return older::default_user_with_views<UserSettings>(); }

std::map<std::string, UserSettings> default_user_settings_by_username() {
  return older::default_users_with_views<UserSettings>();
}

}  // namespace file_struct::v0_12_4
