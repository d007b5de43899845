#pragma once
// The upgrade steps from 0.7.1 to 0.11.0 and the last step to 0.13.0, each
// in the module named after its two versions. A step takes one version's
// show and returns the next one's, moving what did not change; only the last
// can meet an internal fault. The steps from 0.11.0 to 0.12.4 are shared
// with reference repair (steps_v0_11_0_to_v0_12_4.hpp). Core only.
#include <map>
#include <string>
#include <vector>

#include "file_struct/older/legacy/v0_10_3.hpp"
#include "file_struct/older/legacy/v0_7_5.hpp"
#include "file_struct/older/v0_12_4.hpp"
#include "file_struct/show_file.hpp"
#include "util/expected.hpp"

namespace file_struct::migrations {

namespace v0_7_1_to_v0_7_5 {
v0_7_5::ShowFile migrate_v0_7_1_to_v0_7_5(v0_7_1::ShowFile show);
}

namespace v0_7_5_to_v0_8_3 {
// Every extension keeps its name; a flag gains an absent note.
std::map<std::string, v0_8_3::CueExtensionData> migrate_cue_extension_data(
    std::map<std::string, v0_7_1::CueExtensionData> extensions);
v0_8_3::ShowFile migrate_v0_7_5_to_v0_8_3(v0_7_5::ShowFile show);
}  // namespace v0_7_5_to_v0_8_3

namespace v0_8_3_to_v0_8_5 {
v0_8_5::ShowFile migrate_v0_8_3_to_v0_8_5(v0_8_3::ShowFile show);
}

namespace v0_8_5_to_v0_9_2 {
v0_9_2::ShowFile migrate_v0_8_5_to_v0_9_2(v0_8_5::ShowFile show);
}

namespace v0_9_2_to_v0_9_3 {
v0_9_3::ShowFile migrate_v0_9_2_to_v0_9_3(v0_9_2::ShowFile show);
}

namespace v0_9_3_to_v0_9_4 {
v0_9_4::ShowFile migrate_v0_9_3_to_v0_9_4(v0_9_3::ShowFile show);
}

namespace v0_9_4_to_v0_9_5 {
v0_9_5::ShowFile migrate_v0_9_4_to_v0_9_5(v0_9_4::ShowFile show);
}

namespace v0_9_5_to_v0_9_6 {
// Every extension keeps its name; an OSC message goes to destination 1.
std::map<std::string, v0_9_6::CueExtensionData> migrate_cue_extensions(
    std::map<std::string, v0_9_4::CueExtensionData> extensions);
v0_9_6::ShowFile migrate_v0_9_5_to_v0_9_6(v0_9_5::ShowFile show);
}  // namespace v0_9_5_to_v0_9_6

namespace v0_9_6_to_v0_10_0 {
v0_10_0::ShowFile migrate_v0_9_6_to_v0_10_0(v0_9_6::ShowFile show);
}

namespace v0_10_0_to_v0_10_2 {
v0_10_2::ShowFile migrate_v0_10_0_to_v0_10_2(v0_10_0::ShowFile show);
}

namespace v0_10_2_to_v0_10_3 {
v0_10_3::ShowFile migrate_v0_10_2_to_v0_10_3(v0_10_2::ShowFile show);
}

namespace v0_10_3_to_v0_11_0 {
// One visibility entry per category of the show: "visible" when the user's
// list names it, "hidden" otherwise.
v0_11_0::UserSettings migrate_user_settings(v0_10_2::UserSettings user,
                                            const std::vector<v0_10_2::CueCategory>& categories);
v0_11_0::ShowFile migrate_v0_10_3_to_v0_11_0(v0_10_3::ShowFile show);
}  // namespace v0_10_3_to_v0_11_0

namespace v0_12_4_to_v0_13_0 {
// Writes the 0.12.4 show as JSON, gives it UUIDs and reads it as a current
// show. The read cannot fail for a show the 0.12.4 reader accepted; should
// it, the error names the internal fault and its cause, so that the file
// reader refuses the file instead of stopping the program.
util::Expected<ShowFile, std::string> migrate_v0_12_4_to_v0_13_0(v0_12_4::ShowFile show);
}  // namespace v0_12_4_to_v0_13_0

}  // namespace file_struct::migrations
