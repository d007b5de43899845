// Values of the wrong shape in older records, and the exact message each
// read gives: a table of (record, JSON, message).
#include <gtest/gtest.h>

#include "file_struct/older/legacy/any_container.hpp"
#include "older_test_support.hpp"

namespace {

using namespace file_struct;
using older_test::failure;

// One row of the table: a label, the read to run, its input and the message it must give. Rows are
// filled by position, and three of the four members have the same type, so swapping the JSON and
// the message still compiles and only shows up as a failing row. The pointers refer to string
// literals, which live as long as the program, so nothing here owns or frees memory.
struct Case {
  // Used only to name the row when it fails. It takes no part in the comparison, so it can be
  // reworded freely.
  const char* what;
  // Holds an instance of the failure template for one record type. Every instance has the same
  // signature, whatever record it reads, which lets one array mix cues, containers, settings and
  // plain lists. The record type therefore lives only in the template argument: two rows can share
  // the same JSON and differ just here. The five-element user settings, for instance, are too long
  // for 0.9.5, but in 0.9.6 fail on the null in fifth place, where that schema expects a layout.
  std::string (*read)(std::string_view json);
  // Often holds just enough to reach the failure under test. Values that are present are read
  // before missing keys are reported, so {"id": 1.5} is enough to test a cue id although the other
  // fields are absent. In the same way {"cueCategories": null} reports the null and not the
  // missing cues. To test a missing key, every value that is present must therefore be valid for
  // that record, or its own error will come first.
  const char* json;
  // Compared as a whole, including backquotes and punctuation. The wording separates two kinds of
  // number error: -1 for a u32 is an "invalid value", an integer outside the range, while 1.5 is
  // an "invalid type". A port written as 2.0 is also an "invalid type", since the fraction makes
  // it a floating point number even though its value is whole. Strings are quoted in double quotes
  // and numbers in backquotes, which is why some messages need raw string literals.
  const char* message;
};

constexpr const char* kExtensionTags = "one of `flag`, `timer`, `osc`, `clock`";

// For arrays that are too short, the length in the message is the position of the first field
// without a default, not always the number of elements given. The 0.12.0 cue [1, "1", 1, null] has
// four elements. The destination at index 4 may be left out, the position at index 5 may not, so
// the message says length 5. The 0.7.1 cue with the same JSON stops at index 4 and says 4. Arrays
// that are too long report the real count: seven elements for the six 0.12.2 settings give length
// 7.
const Case kCases[] = {
    // Records given as neither object nor array; enumerations as neither
    // string nor object; objects of the wrong size for a tag.
    {"cue as a string", failure<v0_9_6::CueState>, R"("5")", R"(invalid type: string "5", expected struct CueState)"},
    {"cue as a number", failure<v0_9_6::CueState>, "5", "invalid type: integer `5`, expected struct CueState"},
    {"cue as null", failure<v0_9_6::CueState>, "null", "invalid type: null, expected struct CueState"},
    {"container as a boolean", failure<v0_12_4::EncodedShwFile>, "true",
     "invalid type: boolean `true`, expected struct EncodedShwFile"},
    {"extension with two tags", failure<v0_9_6::CueExtensionData>, R"({"flag": {"flagged": true}, "osc": {}})",
     "invalid value: map, expected map with a single key"},
    {"extension without a tag", failure<v0_10_2::CueExtensionData>, "{}",
     "invalid value: map, expected map with a single key"},
    {"extension as a bare tag", failure<v0_9_6::CueExtensionData>, R"("flag")",
     "invalid type: unit variant, expected newtype variant"},
    {"extension as a number", failure<v0_7_1::CueExtensionData>, "3",
     "invalid type: integer `3`, expected string or map"},
    {"unknown extension tag", failure<v0_10_2::CueExtensionData>, R"({"clocks": {}})",
     "unknown variant `clocks`, expected one of `flag`, `timer`, `osc`, `clock`"},
    {"extension tag in another case", failure<v0_8_3::CueExtensionData>, R"({"Flag": {"flagged": true}})",
     "unknown variant `Flag`, expected one of `flag`, `timer`, `osc`, `clock`"},
    {"extension content of the wrong kind", failure<v0_9_3::CueExtensionData>, R"({"flag": true})",
     "invalid type: boolean `true`, expected struct FlagExtensionData"},
    {"unit widget with content", failure<v0_9_3::WidgetType>, R"({"goButton": {}})",
     "invalid type: map, expected unit"},
    {"unit widget with 1", failure<v0_10_0::WidgetType>, R"({"goButton": 1})",
     "invalid type: integer `1`, expected unit"},
    {"widget kind as an array", failure<v0_9_5::WidgetType>, "[]", "invalid type: sequence, expected string or map"},
    {"0.7.1 stopwatch with a timer", failure<v0_7_1::WidgetType>, R"({"stopwatch": {"timerId": 1}})",
     "invalid type: map, expected unit"},
    {"0.9.3 stopwatch without its timer", failure<v0_9_3::WidgetType>, R"("stopwatch")",
     "invalid type: unit variant, expected newtype variant"},
    {"0.9.3 stopwatch with empty content", failure<v0_9_3::WidgetType>, R"({"stopwatch": {}})",
     "missing field `timerId`"},
    {"0.7.1 has no digital clock", failure<v0_7_1::WidgetType>, R"("digitalClock")",
     "unknown variant `digitalClock`, expected one of `goButton`, `backButton`, `goButtonPair`, `stopwatch`, "
     "`nextPageButton`, `previousPageButton`, `pageButtonPair`"},
    {"0.9.3 has no cue lists", failure<v0_9_3::WidgetType>, R"("flaggedCuesList")",
     "unknown variant `flaggedCuesList`, expected one of `goButton`, `backButton`, `goButtonPair`, `stopwatch`, "
     "`digitalClock`, `nextPageButton`, `previousPageButton`, `pageButtonPair`"},
    {"0.9.5 has no collaboration users", failure<v0_9_5::WidgetType>, R"("collaborationUsers")",
     "unknown variant `collaborationUsers`, expected one of `goButton`, `backButton`, `goButtonPair`, `stopwatch`, "
     "`digitalClock`, `nextPageButton`, `previousPageButton`, `pageButtonPair`, `lastCompleteCue`, "
     "`lastCompleteCuesList`, `nextUpcomingCue`, `nextUpcomingCuesList`, `flaggedCuesList`"},
    {"0.10.2 has no timer list", failure<v0_10_2::WidgetType>, R"("timerList")",
     "unknown variant `timerList`, expected one of `goButton`, `backButton`, `goButtonPair`, `stopwatch`, "
     "`digitalClock`, `nextPageButton`, `previousPageButton`, `pageButtonPair`, `lastCompleteCue`, "
     "`lastCompleteCuesList`, `nextUpcomingCue`, `nextUpcomingCuesList`, `flaggedCuesList`, `collaborationUsers`"},
    {"0.11.0 has no OSC log", failure<v0_11_0::WidgetType>, R"("oscLog")",
     "unknown variant `oscLog`, expected one of `goButton`, `backButton`, `goButtonPair`, `stopwatch`, "
     "`digitalClock`, `nextPageButton`, `previousPageButton`, `pageButtonPair`, `lastCompleteCue`, "
     "`lastCompleteCuesList`, `nextUpcomingCue`, `nextUpcomingCuesList`, `flaggedCuesList`, `collaborationUsers`, "
     "`timerList`"},
    {"unknown view mode", failure<v0_10_0::UserSettings>,
     R"({"currentWindow": "pdf", "zoomLevel": 1, "tableViewOptions": {"zoomLevel": 1},
         "performanceLayout": {"widgets": []}, "showViewMode": "viewMode"})",
     "unknown variant `viewMode`, expected one of `editMode`, `performanceMode`, `customizeViewMode`"},
    {"0.12.0 has no landscape pages", failure<v0_12_0::PdfExportSettings>,
     R"({"printWithCues": "landscapePages", "includeOnlyVisibleCues": true, "generateTitlePage": true})",
     "unknown variant `landscapePages`, expected one of `seperatePageOdd`, `pageLabelsOnly`, `seperatePageEven`, "
     "`none`"},
    {"print option with content", failure<v0_12_0::PdfExportSettings>,
     R"({"printWithCues": {"none": 1}, "includeOnlyVisibleCues": true, "generateTitlePage": true})",
     "invalid type: integer `1`, expected unit"},

    // How "cueExtensions" holds its extensions.
    {"0.10.2 holds one extension per name", failure<v0_10_2::CueState>,
     R"({"id": 1, "cueNumber": "1", "cueCategory": 1, "cuePosition": {"x": 0, "y": 0, "page": 1},
         "cueDescription": "", "cueExtensions": {"a": [{"flag": {"flagged": true}}]}})",
     "invalid type: sequence, expected string or map"},
    {"0.10.3 holds a list per name", failure<v0_10_3::CueState>,
     R"({"id": 1, "cueNumber": "1", "cueCategory": 1, "cuePosition": {"x": 0, "y": 0, "page": 1},
         "cueDescription": "", "cueExtensions": {"a": {"flag": {"flagged": true}}}})",
     "invalid type: map, expected a sequence"},
    {"cueExtensions null", failure<v0_7_1::CueState>,
     R"({"id": 1, "cueNumber": "1", "cueCategory": 1, "cuePosition": 1, "pageNumber": 1, "cueDescription": "",
         "cueExtensions": null})",
     "invalid type: null, expected a map"},
    {"0.8.3 timer content without its display time", failure<v0_8_3::CueExtensionData>, R"({"timer": ["start"]})",
     "invalid length 1, expected struct TimerExtensionData with 2 elements"},

    // Missing keys, first in field order; keys compared exactly.
    {"key in another case", failure<v0_7_1::ShowFile>, R"({"Cues": []})", "missing field `cues`"},
    {"0.7.5 needs its application version", failure<v0_7_5::EncodedShwFile>,
     R"({"show_file": {"cues": []}, "pdf": ""})", "missing field `app_version`"},
    {"0.8.3 container with snake_case keys", failure<v0_8_3::EncodedShwFile>,
     R"({"show_file": {}, "pdf": "", "app_version": "0.8.3"})", "missing field `showFile`"},
    {"0.8.3 show without settings", failure<v0_8_3::ShowFile>, R"({"cues": []})", "missing field `settings`"},
    {"0.8.5 show that still has a window", failure<v0_8_5::ShowFile>, R"({"cues": [], "window": {}})",
     "missing field `userSettings`"},
    {"settings key spelt with an e", failure<v0_8_5::ShowFileSettings>,
     R"({"cueScale": 1, "cueDestinationScale": 1, "independentNumbersForCueCategories": true, "scrollOnGoNextCue": true})",
     "missing field `independantNumbersForCueCategories`"},
    {"0.9.3 settings without timers", failure<v0_9_3::ShowFileSettings>,
     R"({"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": true, "scrollOnGoNextCue": true})",
     "missing field `timers`"},
    {"0.9.4 settings with the old scroll flag only", failure<v0_9_4::ShowFileSettings>,
     R"({"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": true, "scrollOnGoNextCue": true,
         "timers": []})",
     "missing field `performanceCueFollowMode`"},
    {"0.9.6 settings with the old destination", failure<v0_9_6::ShowFileSettings>,
     R"({"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": true,
         "performanceCueFollowMode": "alwaysFollow", "destinationIpAddress": "10.0.0.1", "timers": []})",
     "missing field `networkDestinations`"},
    {"0.10.0 settings without timers", failure<v0_10_0::ShowFileSettings>,
     R"({"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": true,
         "performanceCueFollowMode": "alwaysFollow", "networkDestinations": []})",
     "missing field `timers`"},
    {"0.12.1 settings without follow mode", failure<v0_12_1::ShowFileSettings>,
     R"({"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": true,
         "networkDestinations": [], "timers": []})",
     "missing field `performanceCueFollowMode`"},
    {"0.12.1 user in the 0.12.2 shape", failure<v0_12_1::UserSettings>,
     R"({"viewSettings": {}, "performanceLayout": {"widgets": []}})", "missing field `currentWindow`"},
    {"category without visibility", failure<v0_9_2::CueCategory>,
     R"({"id": 1, "fullName": "Sound", "shortHand": "SX", "color": "#fff"})", "missing field `visible`"},
    {"window geometry without x and height", failure<v0_9_6::WidgetsWindowState>, R"({"y": 1, "width": 2})",
     "missing field `x`"},
    {"window geometry without height", failure<v0_9_6::WidgetsWindowState>, R"({"x": 0, "y": 1, "width": 2})",
     "missing field `height`"},
    {"stopwatch content without its timer", failure<v0_9_3::StopwatchData>, "{}", "missing field `timerId`"},
    {"OSC extension without its text", failure<v0_9_6::CueExtensionData>, R"({"osc": {"networkDestinationId": 2}})",
     "missing field `sendString`"},
    {"0.10.3 cue without its position", failure<v0_10_3::CueState>,
     R"({"id": 1, "cueNumber": "1", "cueCategory": 1, "cueDescription": ""})", "missing field `cuePosition`"},
    {"0.10.3 container without its version", failure<v0_10_3::EncodedShwFile>,
     R"({"showFile": {"cues": [], "settings": [1, 1, true, "pageByPage", [], []]}, "pdf": ""})",
     "missing field `appVersion`"},
    {"0.12.2 show without cues and settings", failure<v0_12_2::ShowFile>, "{}", "missing field `cues`"},
    {"a failing value before a missing key", failure<v0_12_4::ShowFile>, R"({"cueCategories": null})",
     "invalid type: null, expected a sequence"},

    // Values of the wrong kind or range.
    {"null application version", failure<v0_7_1::EncodedShwFile>,
     R"({"show_file": {"cues": []}, "pdf": "", "app_version": null})", "invalid type: null, expected a string"},
    {"null backend data", failure<v0_7_5::EncodedShwFile>,
     R"({"show_file": {"cues": []}, "pdf": "", "backend_data": null, "app_version": ""})",
     "invalid type: null, expected struct BackendData"},
    {"fractional cue id", failure<v0_7_1::CueState>, R"({"id": 1.5})",
     "invalid type: floating point `1.5`, expected u32"},
    {"negative page number", failure<v0_7_1::CueState>, R"({"pageNumber": -1})",
     "invalid value: integer `-1`, expected u32"},
    {"port beyond u16", failure<v0_7_1::WindowPersistentState>, R"({"destinationPort": 65536})",
     "invalid value: integer `65536`, expected u16"},
    {"port of 70000", failure<v0_9_6::NetworkDestination>, R"({"id": 1, "port": 70000})",
     "invalid value: integer `70000`, expected u16"},
    {"port as text", failure<v0_8_5::ShowFileSettings>, R"({"destinationPort": "8000"})",
     R"(invalid type: string "8000", expected u16)"},
    {"whole port written with a fraction", failure<v0_9_4::ShowFileSettings>, R"({"destinationPort": 2.0})",
     "invalid type: floating point `2.0`, expected u16"},
    {"0.8.3 position as a number", failure<v0_8_3::CueState>, R"({"cuePosition": 0.5})",
     "invalid type: floating point `0.5`, expected struct PagePoint"},
    {"scale as text", failure<v0_8_3::ShowFileSettings>, R"({"cueScale": "1"})",
     R"(invalid type: string "1", expected f64)"},
    {"zoom as a boolean", failure<v0_8_5::UserSettings>, R"({"zoomLevel": true})",
     "invalid type: boolean `true`, expected f64"},
    {"category id -1", failure<v0_9_2::CueCategory>, R"({"id": -1})", "invalid value: integer `-1`, expected u32"},
    {"null timer id", failure<v0_9_3::TimerExtensionData>, R"({"command": "start", "timerId": null})",
     "invalid type: null, expected u32"},
    {"0.9.3 display time below zero", failure<v0_9_3::TimerExtensionData>, R"({"command": "start", "displayTime": -5})",
     "invalid value: integer `-5`, expected u32"},
    {"fractional display time", failure<v0_9_4::TimerExtensionData>, R"({"command": "start", "displayTime": 1.5})",
     "invalid type: floating point `1.5`, expected i64"},
    {"widget id beyond i32", failure<v0_9_3::WidgetInstance>, R"({"id": 3000000000})",
     "invalid value: integer `3000000000`, expected i32"},
    {"0.9.4 timer starting below zero", failure<v0_9_4::TimerDefinition>,
     R"({"id": 1, "name": "Show", "color": "#fff", "startingAt": -5})", "invalid value: integer `-5`, expected u32"},
    {"null negative switch", failure<v0_9_4::TimerDefinition>, R"({"allowNegative": null})",
     "invalid type: null, expected a boolean"},
    {"0.10.2 timer id -1", failure<v0_10_2::TimerDefinition>, R"({"id": -1})",
     "invalid value: integer `-1`, expected u32"},
    {"null destination name", failure<v0_9_6::NetworkDestination>, R"({"id": 1, "name": null})",
     "invalid type: null, expected a string"},
    {"destination id beyond i32", failure<v0_9_6::NetworkDestination>, R"({"id": 2147483648})",
     "invalid value: integer `2147483648`, expected i32"},
    {"null widgets window layout", failure<v0_9_6::UserSettings>, R"({"widgetsWindowLayout": null})",
     "invalid type: null, expected struct PerformanceLayout"},
    {"window width below zero", failure<v0_9_6::WidgetsWindowState>, R"({"x": 0, "y": 0, "width": -1})",
     "invalid value: integer `-1`, expected u32"},
    {"null user map", failure<v0_10_0::ShowFile>, R"({"cues": [], "userSettingsByUsername": null})",
     "invalid type: null, expected a map"},
    {"null view mode", failure<v0_12_1::UserSettings>, R"({"showViewMode": null})",
     "invalid type: null, expected string or map"},
    {"null disabled warnings", failure<v0_12_2::ShowFileSettings>, R"({"disabledWarningTypes": null})",
     "invalid type: null, expected a sequence"},
    {"default user name as a number", failure<v0_12_2::ShowFile>, R"({"defaultUsername": 7})",
     "invalid type: integer `7`, expected a string"},
    {"PDF as a number", failure<v0_12_4::EncodedShwFile>, R"({"pdf": 5})",
     "invalid type: integer `5`, expected a string"},

    // Array forms: too short where a field has no default, too long.
    {"0.7.1 container of the show alone", failure<v0_7_1::EncodedShwFile>, R"([{"cues": []}])",
     "invalid length 1, expected struct EncodedShwFile with 4 elements"},
    {"0.7.5 container of show and PDF", failure<v0_7_5::EncodedShwFile>, R"([{"cues": []}, ""])",
     "invalid length 3, expected struct EncodedShwFile with 5 elements"},
    {"0.7.5 container with null backend data", failure<v0_7_5::EncodedShwFile>, R"([{"cues": []}, "", null, "0.7.5"])",
     "invalid type: null, expected struct BackendData"},
    {"0.9.3 container of show and PDF", failure<v0_9_3::EncodedShwFile>,
     R"([{"cues": [], "userSettings": ["pdf", 1, [1], [[]]], "settings": [1, 1, true, true, null, null, []]}, ""])",
     "invalid length 3, expected struct EncodedShwFile with 5 elements"},
    {"0.7.1 show of cues alone", failure<v0_7_1::ShowFile>, "[[]]",
     "invalid length 2, expected struct ShowFile with 3 elements"},
    {"0.8.3 show without settings", failure<v0_8_3::ShowFile>, "[[], [], null]",
     "invalid length 3, expected struct ShowFile with 4 elements"},
    {"0.9.2 show of cues and categories", failure<v0_9_2::ShowFile>, "[[], []]",
     "invalid length 2, expected struct ShowFile with 4 elements"},
    {"0.10.0 show of cues alone", failure<v0_10_0::ShowFile>, "[[]]",
     "invalid length 4, expected struct ShowFile with 5 elements"},
    {"0.12.4 show of cues and categories", failure<v0_12_4::ShowFile>, "[[], []]",
     "invalid length 4, expected struct ShowFile with 5 elements"},
    {"0.12.4 show as an empty array", failure<v0_12_4::ShowFile>, "[]",
     "invalid length 0, expected struct ShowFile with 5 elements"},
    {"0.7.1 cue of four elements", failure<v0_7_1::CueState>, R"([1, "1", 1, null])",
     "invalid length 4, expected struct CueState with 9 elements"},
    {"0.9.4 cue of six elements", failure<v0_9_4::CueState>, R"([1, "1", 1, null, null, {"x": 0, "y": 0, "page": 1}])",
     "invalid length 6, expected struct CueState with 8 elements"},
    {"0.9.6 cue of seven elements", failure<v0_9_6::CueState>,
     R"([1, "1", 1, null, null, null, {"x": 0, "y": 0, "page": 1}])",
     "invalid length 7, expected struct CueState with 9 elements"},
    {"0.10.2 cue of three elements", failure<v0_10_2::CueState>, R"([1, "1", 1])",
     "invalid length 3, expected struct CueState with 9 elements"},
    {"0.12.0 cue of four elements", failure<v0_12_0::CueState>, R"([1, "1", 1, null])",
     "invalid length 5, expected struct CueState with 9 elements"},
    {"0.7.1 display flags of four", failure<v0_7_1::CueCategorySettings>, "[true, true, true, true]",
     "invalid length 4, expected fewer elements in array"},
    {"0.7.1 timer of its command alone", failure<v0_7_1::TimerExtensionData>, R"(["start"])",
     "invalid length 1, expected struct TimerExtensionData with 2 elements"},
    {"0.8.5 settings of four", failure<v0_8_5::ShowFileSettings>, "[1, 1, true, true]",
     "invalid length 4, expected struct ShowFileSettings with 6 elements"},
    {"0.8.5 null scroll flag", failure<v0_8_5::ShowFileSettings>, "[1, 1, true, null, null, null]",
     "invalid type: null, expected a boolean"},
    {"0.9.5 user settings of five", failure<v0_9_5::UserSettings>,
     R"(["pdf", 1, {"zoomLevel": 1}, {"widgets": []}, null])", "invalid length 5, expected fewer elements in array"},
    {"0.9.6 user settings with a null layout", failure<v0_9_6::UserSettings>,
     R"(["pdf", 1, {"zoomLevel": 1}, {"widgets": []}, null])", "invalid type: null, expected struct PerformanceLayout"},
    {"0.9.6 settings up to the follow mode", failure<v0_9_6::ShowFileSettings>, R"([1, 1, true, "pageByPage"])",
     "invalid length 4, expected struct ShowFileSettings with 6 elements"},
    {"0.10.0 user settings of three", failure<v0_10_0::UserSettings>, R"(["pdf", 1, {"zoomLevel": 1}])",
     "invalid length 3, expected struct UserSettings with 8 elements"},
    {"0.10.2 layout as an empty array", failure<v0_10_2::PerformanceLayout>, "[]",
     "invalid length 0, expected struct PerformanceLayout with 1 element"},
    {"0.12.0 user settings of three", failure<v0_12_0::UserSettings>, R"(["pdf", 1, {"zoomLevel": 1}])",
     "invalid length 3, expected struct UserSettings with 10 elements"},
    {"0.12.1 user settings of eleven", failure<v0_12_1::UserSettings>,
     R"(["pdf", 1, {"zoomLevel": 1}, {"widgets": []}, {"widgets": []}, null, {}, "editMode",
        {"printWithCues": "none", "includeOnlyVisibleCues": true, "generateTitlePage": true},
        {"selectedColumns": [], "visibilityOption": "allCues"}, 0])",
     "invalid length 11, expected fewer elements in array"},
    {"0.12.1 settings of four", failure<v0_12_1::ShowFileSettings>, R"([1, 1, true, "pageByPage"])",
     "invalid length 5, expected struct ShowFileSettings with 7 elements"},
    {"0.12.1 settings of six", failure<v0_12_1::ShowFileSettings>, R"([1, 1, true, "pageByPage", 0.5, []])",
     "invalid length 6, expected struct ShowFileSettings with 7 elements"},
    {"0.12.2 settings of four", failure<v0_12_2::ShowFileSettings>, "[1, 1.5, false, []]",
     "invalid length 4, expected struct ShowFileSettings with 6 elements"},
    {"0.12.2 settings of seven", failure<v0_12_2::ShowFileSettings>, "[1, 1.5, false, [], [], [], 0]",
     "invalid length 7, expected fewer elements in array"},
    {"stopwatch content as an empty array", failure<v0_9_3::StopwatchData>, "[]",
     "invalid length 0, expected struct StopwatchData with 1 element"},
    {"stopwatch content of two", failure<v0_9_3::StopwatchData>, "[1, 2]",
     "invalid length 2, expected fewer elements in array"},
    {"timer extension of its command alone", failure<v0_9_4::TimerExtensionData>, R"(["start"])",
     "invalid length 1, expected struct TimerExtensionData with 3 elements"},
    {"destination of its id alone", failure<v0_9_6::NetworkDestination>, "[1]",
     "invalid length 2, expected struct NetworkDestination with 4 elements"},
    {"OSC extension as an empty array", failure<v0_9_6::OscExtensionData>, "[]",
     "invalid length 0, expected struct OscExtensionData with 2 elements"},
    {"0.10.0 container of two", failure<v0_10_0::EncodedShwFile>,
     R"([{"cues": [], "settings": [1, 1, true, "pageByPage", [], []]}, ""])",
     "invalid length 3, expected struct EncodedShwFile with 5 elements"},

    // The untagged cue destination: objects of one of two shapes only.
    {"destination as an empty object", failure<v0_12_0::CueDestination>, "{}",
     "data did not match any variant of untagged enum CueDestination"},
    {"destination as an array", failure<v0_12_0::CueDestination>, "[4]",
     "data did not match any variant of untagged enum CueDestination"},
    {"destination as text", failure<v0_12_0::CueDestination>, R"("4")",
     "data did not match any variant of untagged enum CueDestination"},
    {"destination as a number", failure<v0_12_0::CueDestination>, "4",
     "data did not match any variant of untagged enum CueDestination"},
    {"linked cue -1", failure<v0_12_0::CueDestination>, R"({"cueId": -1})",
     "data did not match any variant of untagged enum CueDestination"},
    {"linked cue beyond u32", failure<v0_12_0::CueDestination>, R"({"cueId": 4294967296})",
     "data did not match any variant of untagged enum CueDestination"},
    {"linked cue 1.5", failure<v0_12_0::CueDestination>, R"({"cueId": 1.5})",
     "data did not match any variant of untagged enum CueDestination"},
    {"linked cue as text", failure<v0_12_0::CueDestination>, R"({"cueId": "4"})",
     "data did not match any variant of untagged enum CueDestination"},

    // Lists: the first failing element ends the read.
    {"third cue broken", failure<std::vector<v0_12_0::CueState>>,
     R"([{"id": 1, "cueNumber": "1", "cueCategory": 1, "cuePosition": {"x": 0, "y": 0, "page": 1}, "cueDescription": ""},
         {"id": 2, "cueNumber": "2", "cueCategory": 1, "cuePosition": {"x": 0, "y": 0, "page": 1}, "cueDescription": ""},
         {"id": "3"}])",
     R"(invalid type: string "3", expected u32)"},
    {"cue list as an object", failure<v0_9_6::ShowFile>, R"({"cues": {}})", "invalid type: map, expected a sequence"},
};

// Guards the exact wording, so a change to a reader's field order, defaults or tag list shows up
// here even if the read still fails. Field order matters twice. It decides which missing key is
// named, as with the window geometry lacking both x and height, which names x. It also decides
// which element of an array belongs to which field. The order of a tag list matters too, since the
// messages for unknown variants spell it out.
TEST(OlderWrongShapes, EachFailsWithItsMessage) {
  // Rows are independent of each other: each parses its own text and keeps no result, so they can
  // be added, removed or moved between groups without affecting the rest.
  for (const Case& c : kCases) {
    // The trace lasts for one pass of the loop, so a failure carries the label of its own row and
    // of no other. Without it, every failure would point to the same source line.
    SCOPED_TRACE(c.what);
    // The left side is a std::string, so this compares characters and not pointers. EXPECT rather
    // than ASSERT lets the loop continue, and one run lists every row that differs. The JSON is
    // added to the report because the message alone may not identify the input: all the rows for
    // the untagged destination expect the same text, whether the input is an array, a number or a
    // cue id of -1.
    EXPECT_EQ(c.read(c.json), c.message) << c.json;
  }
}

// Keys of a map from category ids to visibility must each be one decimal
// number; a faulty number names its place in the key.
TEST(OlderWrongShapes, NumericCategoryKeys) {
  // A smaller row than Case, because the record type is the same for every key and the JSON around
  // the key is built in the loop. The key serves as the label as well, so no separate description
  // is needed.
  struct KeyCase {
    // The text between the quotes of the JSON key. It is pasted in without escaping, so a row
    // containing a double quote or a backslash would change the JSON around it and test something
    // other than the number.
    const char* key;
    // Comes in two forms. Keys that do not begin like a number, or that have something left over
    // after a complete number, get the general message without a position. Once a number has
    // begun, a fault within it, or a number that is not a u32, is reported with line and column.
    // The column counts characters from the start of the key, beginning at 1.
    const char* message;
  };
  // Some pairs of rows mark a boundary. In "3a" the number 3 is complete and the rest is left
  // over, so the general message applies; in "1.x" the fraction is begun but has no digit, so the
  // fault is placed at the x, column 3. "1." simply ends too early and is reported as EOF at
  // column 2. "1e3" is 1000, which would fit a u32, but the exponent makes it floating point, and
  // "-0" is likewise taken as -0.0. "01" fails at its second digit because JSON numbers may not
  // have a leading zero.
  const KeyCase cases[] = {
      {"", "invalid value: expected key to be a number in quotes"},
      {" 1", "invalid value: expected key to be a number in quotes"},
      {"1 ", "invalid value: expected key to be a number in quotes"},
      {"x", "invalid value: expected key to be a number in quotes"},
      {"3a", "invalid value: expected key to be a number in quotes"},
      {"-1", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
      {"1.5", "invalid type: floating point `1.5`, expected u32 at line 1 column 3"},
      {"1e3", "invalid type: floating point `1000.0`, expected u32 at line 1 column 3"},
      {"-0", "invalid type: floating point `-0.0`, expected u32 at line 1 column 2"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
  };
  // Goes through all the keys even when one fails, since the check in the loop does not end the
  // test.
  for (const KeyCase& c : cases) {
    // Shows the bare key with a failure. The comparison below prints only the two messages, and
    // five of the rows expect the same one, so the key is what tells them apart.
    SCOPED_TRACE(c.key);
    // Wraps the key in the smallest object that reaches the map: for "3a" the result is
    // {"cueCategoryVisibility": {"3a": "hidden"}}. The value "hidden" is a valid visibility, so
    // the key is the only faulty part of the map. In this text the key begins at column 29, yet
    // the row for "-1" expects column 2, which shows that the position is taken from the key by
    // itself and not from the whole document.
    const std::string json = std::string(R"({"cueCategoryVisibility": {")") + c.key + R"(": "hidden"}})";
    // The user settings lack all their other fields here, but the faulty key is met while a
    // present value is being read, before any missing field is reported. Reading through the whole
    // record also checks that the message passes out of the nested map unchanged, with no second
    // position or field name added to it.
    EXPECT_EQ(failure<v0_11_0::UserSettings>(json), c.message);
  }
  // The opposite case: keys that must be accepted. 4294967295 is the largest u32, one below the
  // 4294967296 that the table above rejects, so the two together fix the upper limit exactly. The
  // map is read directly here and not inside the user settings, because a successful read of the
  // settings would need their other required fields as well.
  const auto read =
      older_test::must_read<v0_11_0::CueCategoryVisibilityMap>(R"({"3": "hidden", "4294967295": "skipped"})");
  // Compares against numeric keys, so the strings "3" and "4294967295" must have been turned into
  // numbers. The extra parentheses around the expected map are needed because the preprocessor
  // would otherwise split the macro argument at the commas inside the braces.
  EXPECT_EQ(read, (v0_11_0::CueCategoryVisibilityMap{{3, CueCategoryVisibility::hidden},
                                                     {4294967295u, CueCategoryVisibility::skipped}}));
}

}  // namespace
