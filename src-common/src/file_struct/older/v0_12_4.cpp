#include "file_struct/older/v0_12_4.hpp"

namespace file_struct::v0_12_4 {

PdfExportSettings default_pdf_export_settings() {
  PdfExportSettings settings;
  settings.print_with_cues = PrintCueOptions::landscapePages;
  settings.include_only_visible_cues = true;
  settings.generate_title_page = true;
  return settings;
}

UserSettings default_user_settings() { return older::default_user_with_views<UserSettings>(); }

std::map<std::string, UserSettings> default_user_settings_by_username() {
  return older::default_users_with_views<UserSettings>();
}

}  // namespace file_struct::v0_12_4
