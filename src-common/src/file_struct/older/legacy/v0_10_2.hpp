#pragma once
// Schema 0.10.2: a clock extension's display time and a timer's start become
// signed 64-bit numbers. The widget records and user settings are those of
// 0.10.0, and so is the default user.
#include "file_struct/older/legacy/v0_10_0.hpp"

namespace file_struct::v0_10_2 {

using CueState = older::CueWithTwoPagePoints<CueExtensionData>;

using v0_10_0::default_user_settings_by_username;
using v0_10_0::PerformanceLayout;
using v0_10_0::UserSettings;
using v0_10_0::WidgetInstance;
using v0_10_0::WidgetType;

using ShowFile =
    older::ShowByUser<CueState, CueCategory, UserSettings, ShowFileSettings, &default_user_settings_by_username>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_10_2
