#pragma once
// Schema 0.9.2: cue categories gain the page-label display flags, and an
// absent "settings" now shows page labels.
#include <vector>

#include "file_struct/older/legacy/v0_8_5.hpp"

namespace file_struct::v0_9_2 {

using CueCategory = older::VisibleCueCategory<CueCategorySettings, &default_cue_category_settings>;

// The four categories of a new show, numbered 1 to 4: Lighting "LX", Sound
// "SX", Audio Visual "AV" and Stage Management "SM", each visible with a
// flag as its default extension.
std::vector<CueCategory> get_default_cue_categories();

using ShowFile = older::ShowWithUser<v0_8_3::CueState, CueCategory, v0_8_5::UserSettings, v0_8_5::ShowFileSettings>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_9_2
