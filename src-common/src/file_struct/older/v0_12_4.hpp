#pragma once
// Schema 0.12.4, the last of the older schemas: the PDF export can print
// cues on landscape pages, which becomes the default. Its show is also the
// form in which reference repair works on the current show.
#include <map>
#include <string>

#include "file_struct/older/v0_12_2.hpp"

namespace file_struct::v0_12_4 {

// Their PDF export settings default to "landscapePages", only visible cues,
// with a title page.
using UserSettings = older::UserSettingsWithViews<PdfExportSettings>;

UserSettings default_user_settings();
std::map<std::string, UserSettings> default_user_settings_by_username();

using ShowFile = older::ShowByUser<v0_12_0::CueState, v0_10_2::CueCategory, UserSettings, v0_12_2::ShowFileSettings,
                                   &default_user_settings_by_username>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_12_4
