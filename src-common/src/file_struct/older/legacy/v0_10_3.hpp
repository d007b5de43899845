#pragma once
// Schema 0.10.3: each extension name of a cue holds a list of extensions.
#include "file_struct/older/legacy/v0_10_2.hpp"
#include "file_struct/older/v0_11_0.hpp"

namespace file_struct::v0_10_3 {

// 0.11.0 keeps this cue unchanged.
using CueState = v0_11_0::CueState;

using ShowFile = older::ShowByUser<CueState, v0_10_2::CueCategory, v0_10_2::UserSettings, v0_10_2::ShowFileSettings,
                                   &v0_10_2::default_user_settings_by_username>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_10_3
