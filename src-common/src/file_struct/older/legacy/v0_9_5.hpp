#pragma once
// Schema 0.9.5: five widgets that list cues (last complete, next upcoming,
// flagged); cues and show settings are those of 0.9.4.
#include "file_struct/older/legacy/v0_9_4.hpp"

namespace file_struct::v0_9_5 {

using WidgetType = older::WidgetType<older::kWidgetsV0_9_5>;
using WidgetInstance = older::WidgetInstance<WidgetType>;
using PerformanceLayout = older::PerformanceLayout<WidgetType>;
using UserSettings = older::SingleUserSettings<PerformanceLayout>;

using ShowFile = older::ShowWithUser<v0_9_4::CueState, v0_9_2::CueCategory, UserSettings, v0_9_4::ShowFileSettings>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_9_5
