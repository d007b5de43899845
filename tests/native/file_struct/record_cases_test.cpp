// One table of reading cases per record, each run on both paths: straight
// from JSON text, and from the value the text parses to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_helpers.hpp"

namespace file_struct::testing {
namespace {

// One row of the table, filled by position, so the order of the members matters. In the fourth
// place {} and "" mean different things: {} leaves value_error unset, and the value path must then
// end as the text path does, while "" says that the value path reads the input although the text
// path refuses it. A row that gives the written text but no difference between the paths therefore
// has {} in between.
struct Case {
  // A name known to readers(). It picks the C++ type to read, so it must match an entry there
  // letter for letter.
  std::string type;
  // Must be well-formed JSON even in rows that expect an error, since the value path parses the
  // whole text before it looks at the record. Faults in the syntax itself belong to the JsonText
  // and SyntaxErrors tests.
  std::string input;
  // The message without its place. The test checks that " at line " follows it but leaves the
  // numbers open, so a row need not count columns.
  std::string error;  // "" when the input reads
  // When the value path differs: its bare message, or "" when it reads.
  std::optional<std::string> value_error = std::nullopt;
  // Compared as a string, so key order and number form count: an x read from 1 must be given as
  // 1.0, and a page number as 3. Left empty, the row still checks that both paths write the same
  // text.
  std::string written = {};  // when set, the compact text of what was read
};

// Already in the canonical form, so that the same constant can stand in the input and in the
// expected output. The view settings rows also use it as a map key, once plain and once in braces,
// to show that both spellings name one entry and the later value stays.
const std::string kId = "00000000-0000-4000-8000-000000000101";
// The id as a JSON string, quotes included, for splicing into objects and arrays. These constants
// are initialised from top to bottom, so each one must come after those it is built from.
const std::string kQid = "\"" + kId + "\"";
// Whole numbers on purpose: x and y are floating-point fields and come back as 1.0 and 2.0, while
// page is an integer and comes back as 3. The expected texts therefore spell the point out again
// instead of reusing this constant.
const std::string kPoint = R"({"x":1,"y":2,"page":3})";
// The first three members of a cue, without braces or a closing comma, so that it fits both inputs
// and expected texts. One row cuts it at ,"cueCategory to drop the first two members; the + 1
// there skips the comma, and what remains is a lone cueCategory member, so the missing field
// reported is `id`.
const std::string kCueHead = R"("id":)" + kQid + R"(,"cueNumber":"1","cueCategory":)" + kQid;
// Holds the position and the description, which follow the notes and the destination in the
// written order. Kept apart from the head so that a row can put a wrongly cased cueNumber in the
// head and still have a complete tail.
const std::string kCueTail = R"("cuePosition":)" + kPoint + R"(,"cueDescription":"d")";
// Gives a complete cue with further members at its end. The tail has no closing comma, so the
// extra text must bring its own leading one: cue(R"(,"cueNotes":null)") is well formed, and the
// same text without the comma would not be JSON. Because the extra members come last, the required
// ones have been read by then, and an error in the extra text is the one reported.
std::string cue(const std::string& extra = "") { return "{" + kCueHead + "," + kCueTail + extra + "}"; }
// The smallest settings object used by the rows that need a valid one. It leaves out
// disabledWarningTypes, the sixth member, which may be absent. It must end with its closing brace,
// because one row cuts off the last character to append another member. The spelling
// independantNumbersForCueCategories is the accepted key: a row with the usual spelling is refused
// because this field is then missing.
const std::string kSettings =
    R"({"cueScale":1,"cueDestinationScale":1,"independantNumbersForCueCategories":true,"networkDestinations":[],"timers":[]})";
// The two members that user settings cannot do without, as the rows with {} and with just the
// horizontal one show. There are no braces, so a row can add the member it is about after them;
// with both present, the error of a bad row comes from that added member and not from a missing
// field.
const std::string kSnapping = R"("disableHorizontalSnapping":false,"disableVerticalSnapping":true)";
// The list from the message for an unknown widget type, shared by the rows for "GoButton" and
// "clock". The test compares the whole message, so a widget type that is added, renamed or moved
// needs the same change here, in the same order. The words "one of" belong to lists of three or
// more names; with two names the message reads `left` or `right`.
const std::string kWidgetTags =
    "one of `goButton`, `backButton`, `goButtonPair`, `stopwatch`, `digitalClock`, `nextPageButton`, "
    "`previousPageButton`, `pageButtonPair`, `lastCompleteCue`, `lastCompleteCuesList`, `nextUpcomingCue`, "
    "`nextUpcomingCuesList`, `flaggedCuesList`, `collaborationUsers`, `timerList`, `oscLog`";

// Builds the table that the suite at the end of the file turns into tests. A new row needs a type
// known to readers(), and it should state a difference between the paths only where there is one.
// Three differences recur. Repeated record keys are refused in text but merged beforehand in a
// value. Surplus array elements are "trailing characters" in text and a wrong length in a value.
// An enumeration object without exactly one key gives "expected value" in text and a message about
// a single key in a value.
std::vector<Case> cases() {
  // What cue() must look like when written back. The input has five members and the output eleven:
  // absent notes and destination become null, absent lists become [], the shape becomes "none" and
  // the strikethrough false. The members stand in the order that the array form of a cue also
  // uses, so the eleven here are the "11 elements" named in the length errors.
  const std::string minimal_cue_written =
      "{" + kCueHead + R"(,"cueNotes":null,"cueDestination":null,"cuePosition":{"x":1.0,"y":2.0,"page":3},)" +
      R"("cueDescription":"d","cueExtensions":[],"ignoredWarningTypes":[],"cueDestinationShape":"none",)" +
      R"("cueDestinationStrikethrough":false})";
  // In array form the length in an error is the index of the first absent element that has no
  // default, not the number of elements given. A cue with three elements fails at index 3, the
  // notes. With four, the absent destination is filled in and the position fails, so the message
  // says 5. The show file [[]] likewise gives 4, since the elements between the cues and the
  // settings have defaults. In object form the missing field named is the first one in declared
  // order, whatever the input holds.
  return {
      // Records in general: kinds, unknown and repeated keys, array form.
      {"PagePoint", "5", "invalid type: integer `5`, expected struct PagePoint"},
      {"PagePoint", R"("a\"b")", R"(invalid type: string "a\"b", expected struct PagePoint)"},
      {"PagePoint", R"({"x":10,"y":20.5,"page":1,"zoom":[{"any":"thing"}]})", "", {}, R"({"x":10.0,"y":20.5,"page":1})"},
      {"PagePoint", R"({"x":1,"y":2})", "missing field `page`"},
      {"PagePoint", R"({"x":1,"y":2,"page":1.0})", "invalid type: floating point `1.0`, expected u32"},
      {"PagePoint", R"({"x":1,"y":2,"page":-1})", "invalid value: integer `-1`, expected u32"},
      {"PagePoint", R"({"x":1,"y":2,"page":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {"PagePoint", R"({"x":1,"y":2,"page":4294967295})", ""},
      {"PagePoint", R"({"x":"1","y":2,"page":1})", R"(invalid type: string "1", expected f32)"},
      {"PagePoint", R"({"x":1,"x":2,"y":2,"page":1})", "duplicate field `x`", "", R"({"x":2.0,"y":2.0,"page":1})"},
      {"PagePoint", R"({"X":1,"y":2,"page":1})", "missing field `x`"},
      {"PagePoint", "[10,20.5,3]", "", {}, R"({"x":10.0,"y":20.5,"page":3})"},
      {"PagePoint", "[10,20]", "invalid length 2, expected struct PagePoint with 3 elements"},
      {"PagePoint", "[10,20,3,4]", "trailing characters", "invalid length 4, expected fewer elements in array"},
      {"PagePoint", R"({"x":0.1,"y":1e38,"page":0})", "", {}, R"({"x":0.1,"y":1e38,"page":0})"},
      // A number beyond the 32-bit range is refused, so that it can be written back.
      {"PagePoint", R"({"x":1e39,"y":0,"page":0})",
       "invalid value: floating point `1000000000000000000000000000000000000000.0`, expected f32"},

      // Cues.
      {"CueState", cue(), "", {}, minimal_cue_written},
      {"CueState", R"({"cueNumber":"1"})", "missing field `id`"},
      {"CueState", "{" + kCueHead.substr(kCueHead.find(",\"cueCategory")+1) + "}", "missing field `id`"},
      {"CueState", R"({"id":)" + kQid + R"(,"cueCategory":)" + kQid + R"(,"cueDescription":"d"})",
       "missing field `cueNumber`"},
      {"CueState", cue(R"(,"cueNumber":"2")"), "duplicate field `cueNumber`", ""},
      {"CueState", R"({"id":)" + kQid + R"(,"cueNumber":12})", "invalid type: integer `12`, expected a string"},
      {"CueState", R"({"id":)" + kQid + R"(,"CueNumber":"1","cueCategory":)" + kQid + "," + kCueTail + "}",
       "missing field `cueNumber`"},
      {"CueState", cue(R"(,"cueNotes":null,"cueDestination":null)"), ""},
      {"CueState", cue(R"(,"cueExtensions":null)"), "invalid type: null, expected a sequence"},
      {"CueState", cue(R"(,"cueDestinationStrikethrough":null)"), "invalid type: null, expected a boolean"},
      {"CueState", cue(R"(,"cueDestinationShape":null)"), "expected value",
       "invalid type: null, expected string or map"},
      {"CueState", cue(R"(,"cueDestinationShape":{"circle":null})"), ""},
      {"CueState", cue(R"(,"cueDestinationShape":{"circle":1})"), "invalid type: integer `1`, expected unit"},
      {"CueState", cue(R"(,"cueDestinationShape":"square")"), "unknown variant `square`, expected `none` or `circle`"},
      {"CueState", cue(R"(,"cueDestinationShape":"Circle")"), "unknown variant `Circle`, expected `none` or `circle`"},
      {"CueState", cue(R"(,"ignoredWarningTypes":["obscured"])"),
       "unknown variant `obscured`, expected one of `duplicateCueNumber`, `unassignedOscDestination`, "
       "`cueNumberOutOfOrder`, `incompatibleLinkedCueExtensions`, `obscuredCue`"},
      {"CueState", "[" + kQid + R"(,"1",)" + kQid + R"(,null,null,[1,2,3],"d"])", ""},
      {"CueState", "[" + kQid + R"(,"1",)" + kQid + "]", "invalid length 3, expected struct CueState with 11 elements"},
      {"CueState", "[" + kQid + R"(,"1",)" + kQid + ",null]",
       "invalid length 5, expected struct CueState with 11 elements"},
      {"CueState", "[" + kQid + R"(,"1",)" + kQid + R"(,null,null,[1,2,3],"d",[],[],"none",false,1])",
       "trailing characters", "invalid length 12, expected fewer elements in array"},
      {"CueState", "true", "invalid type: boolean `true`, expected struct CueState"},

      // Cue destinations: no tag, the page form first, objects only.
      {"CueDestination", R"({"pagePosition":{"x":1,"y":2,"page":3},"cueId":)" + kQid + "}", "", {},
       R"({"pagePosition":{"x":1.0,"y":2.0,"page":3},"highlightPosition":null})"},
      {"CueDestination", R"({"cueId":)" + kQid + R"(,"highlightPosition":{"x":1,"y":2,"page":3}})", "", {},
       R"({"cueId":)" + kQid + "}"},
      {"CueDestination", R"({"pagePosition":"text","cueId":)" + kQid + "}", "", {}, R"({"cueId":)" + kQid + "}"},
      {"CueDestination", R"({"pagePosition":[10,20,2]})", "", {},
       R"({"pagePosition":{"x":10.0,"y":20.0,"page":2},"highlightPosition":null})"},
      {"CueDestination", R"({"pagePosition":{"x":1,"y":2,"page":3.0}})",
       "data did not match any variant of untagged enum CueDestination"},
      {"CueDestination", R"({"pagePosition":5})", "data did not match any variant of untagged enum CueDestination"},
      {"CueDestination", "[]", "data did not match any variant of untagged enum CueDestination"},
      {"CueDestination", "{}", "data did not match any variant of untagged enum CueDestination"},
      {"CueDestination", R"("x")", "data did not match any variant of untagged enum CueDestination"},
      {"CueDestination", R"({"cueId":"nope"})", "data did not match any variant of untagged enum CueDestination"},
      {"CueDestination", R"({"cueId":)" + kQid + R"(,"cueId":)" + kQid + "}",
       "data did not match any variant of untagged enum CueDestination", ""},

      // Cue extensions.
      {"CueExtensionData", R"({"flag":{"flagged":false}})", "", {}, R"({"flag":{"flagged":false,"note":null}})"},
      {"CueExtensionData", R"({"flag":{"note":"x"}})", "missing field `flagged`"},
      {"CueExtensionData", R"({"flag":[true]})", "", {}, R"({"flag":{"flagged":true,"note":null}})"},
      {"CueExtensionData", R"({"flag":[true,null,3]})", "trailing characters",
       "invalid length 3, expected fewer elements in array"},
      {"CueExtensionData", R"("flag")", "invalid type: unit variant, expected newtype variant"},
      {"CueExtensionData", R"({"flag":null})", "invalid type: null, expected struct FlagExtensionData"},
      {"CueExtensionData", R"({"timer":{"command":"record"}})", "", {},
       R"({"timer":{"command":"record","displayTime":null,"timerId":"00000000-0000-0000-0000-000000000000"}})"},
      {"CueExtensionData", R"({"timer":{"displayTime":5}})", "missing field `command`"},
      {"CueExtensionData", R"({"timer":{"command":"stop"}})",
       "unknown variant `stop`, expected one of `start`, `pause`, `reset`, `record`"},
      {"CueExtensionData", R"({"timer":{"command":{"pause":null}}})", ""},
      {"CueExtensionData", R"({"timer":{"command":{"pause":1}}})", "invalid type: integer `1`, expected unit"},
      {"CueExtensionData", R"({"timer":["reset"]})", "invalid length 1, expected struct TimerExtensionData with 3 elements"},
      {"CueExtensionData", R"({"timer":["reset",null]})", ""},
      {"CueExtensionData", R"({"timer":{"command":"start","timerId":null}})",
       "invalid type: null, expected a formatted UUID string"},
      {"CueExtensionData", R"({"timer":{"command":"start","displayTime":1.5}})",
       "invalid type: floating point `1.5`, expected i64"},
      {"CueExtensionData", R"({"timer":{"command":"start","displayTime":9223372036854775808}})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"CueExtensionData", R"({"timer":{"command":"start","displayTime":-9223372036854775808}})", ""},
      {"CueExtensionData", R"({"osc":{"sendString":"/osc/command arg1"}})", "", {},
       R"({"osc":{"sendString":"/osc/command arg1","networkDestinationId":null}})"},
      {"CueExtensionData", R"({"osc":{"networkDestinationId":null}})", "missing field `sendString`"},
      {"CueExtensionData", R"({"osc":{"sendString":5}})", "invalid type: integer `5`, expected a string"},
      {"CueExtensionData", R"({"clock":{}})", "", {}, R"({"clock":{"displayTime":null}})"},
      {"CueExtensionData", R"({"clock":[null]})", ""},
      {"CueExtensionData", R"({"clock":[]})", "invalid length 0, expected struct ClockExtensionData with 1 element"},
      {"CueExtensionData", R"({"clock":{"displayTime":1700000000000.0}})",
       "invalid type: floating point `1700000000000.0`, expected i64"},
      {"CueExtensionData", R"({"video":{}})", "unknown variant `video`, expected one of `flag`, `timer`, `osc`, `clock`"},
      {"CueExtensionData", R"({"Flag":{}})", "unknown variant `Flag`, expected one of `flag`, `timer`, `osc`, `clock`"},
      {"CueExtensionData", R"({"flag":{"flagged":true},"clock":{}})", "expected value",
       "invalid value: map, expected map with a single key"},
      {"CueExtensionData", "{}", "expected value", "invalid value: map, expected map with a single key"},
      {"CueExtensionData", "7", "expected value", "invalid type: integer `7`, expected string or map"},

      // Cue categories.
      {"CueCategory", R"({"id":)" + kQid + R"(,"fullName":"L","shortHand":"LX","color":"#fff","visible":false})", "",
       {},
       R"({"id":)" + kQid +
           R"(,"fullName":"L","shortHand":"LX","color":"#fff","settings":{"arrowsHidden":false,"hidePageLabel":false,"notesHidden":false,"pageLabelNumber":true,"pageLabelCategory":true},"defaultCueExtensions":[]})"},
      {"CueCategory", R"({"id":)" + kQid + R"(,"shortHand":"LX"})", "missing field `fullName`"},
      {"CueCategory", R"({"id":)" + kQid + R"(,"fullName":"L","shortHand":"LX","color":"c","settings":{}})",
       "missing field `arrowsHidden`"},
      {"CueCategory", R"({"id":)" + kQid + R"(,"fullName":"L","shortHand":"LX","color":"c","settings":{"arrowsHidden":true}})",
       "missing field `hidePageLabel`"},
      {"CueCategory", R"({"id":)" + kQid + R"(,"fullName":"L","shortHand":"LX","color":"c","settings":null})",
       "invalid type: null, expected struct CueCategorySettings"},
      {"CueCategory", R"({"id":)" + kQid + R"(,"fullName":"L","shortHand":"LX","color":"c","defaultCueExtensions":null})",
       "invalid type: null, expected a sequence"},
      {"CueCategory", R"({"id":)" + kQid + R"(,"fullName":"L","shortHand":"LX","color":"c","defaultCueExtensions":["flag",5]})",
       "invalid type: integer `5`, expected a string"},
      {"CueCategory", R"({"id":)" + kQid + R"(,"fullName":"L","shortHand":"LX","color":5})",
       "invalid type: integer `5`, expected a string"},
      {"CueCategory", "[" + kQid + R"(,"L","LX","c"])", ""},
      {"CueCategory", "[" + kQid + R"(,"L","LX"])", "invalid length 3, expected struct CueCategory with 6 elements"},
      {"CueCategory", "[" + kQid + R"(,"L","LX","c",[false,false,false,true,true],[],1])", "trailing characters",
       "invalid length 7, expected fewer elements in array"},
      {"CueCategorySettings", "[true]", "invalid length 1, expected struct CueCategorySettings with 5 elements"},
      {"CueCategoryVisibility", R"("hidden")", "", {}, R"("hidden")"},
      {"CueCategoryVisibility", R"({"skipped":null})", "", {}, R"("skipped")"},
      {"CueCategoryVisibility", R"({"skipped":true})", "invalid type: boolean `true`, expected unit"},
      {"CueCategoryVisibility", R"("Hidden")", "unknown variant `Hidden`, expected one of `visible`, `hidden`, `skipped`"},

      // Show settings, timers, destinations.
      {"ShowFileSettings", kSettings, ""},
      {"ShowFileSettings", R"({"cueScale":2,"cueDestinationScale":1,"independantNumbersForCueCategories":true,"networkDestinations":[]})",
       "missing field `timers`"},
      {"ShowFileSettings", R"({"cueDestinationScale":1})", "missing field `cueScale`"},
      {"ShowFileSettings", R"({"cueScale":"1"})", R"(invalid type: string "1", expected f64)"},
      {"ShowFileSettings", R"({"cueScale":1,"cueDestinationScale":1,"independentNumbersForCueCategories":true,"networkDestinations":[],"timers":[]})",
       "missing field `independantNumbersForCueCategories`"},
      {"ShowFileSettings", kSettings.substr(0, kSettings.size() - 1) + R"(,"disabledWarningTypes":null})",
       "invalid type: null, expected a sequence"},
      {"ShowFileSettings", "[1,1,true,[],[]]", ""},
      {"ShowFileSettings", "[1,1,true,[]]", "invalid length 4, expected struct ShowFileSettings with 6 elements"},
      {"ShowFileSettings", "[1,1,true,[],[],[],1]", "trailing characters",
       "invalid length 7, expected fewer elements in array"},
      {"TimerDefinition", R"({"id":)" + kQid + R"(,"name":"n","color":"c"})", "", {},
       R"({"id":)" + kQid + R"(,"name":"n","color":"c","direction":"countUp","startingAt":0,"allowNegative":false})"},
      {"TimerDefinition", R"({"id":)" + kQid + R"(,"Name":"n","color":"c"})", "missing field `name`"},
      {"TimerDefinition", R"({"id":)" + kQid + R"(,"name":"n","color":7})", "invalid type: integer `7`, expected a string"},
      {"TimerDefinition", R"({"id":)" + kQid + R"(,"name":"n","color":"c","startingAt":1.5})",
       "invalid type: floating point `1.5`, expected i64"},
      {"TimerDefinition", R"({"id":)" + kQid + R"(,"name":"n","color":"c","direction":"up"})",
       "unknown variant `up`, expected `countUp` or `countDown`"},
      {"TimerDefinition", "[]", "invalid length 0, expected struct TimerDefinition with 6 elements"},
      {"TimerDefinition", "[" + kQid + R"(,"n"])", "invalid length 2, expected struct TimerDefinition with 6 elements"},
      {"TimerDefinition", "[" + kQid + R"(,"n","c"])", ""},
      {"TimerDirection", R"({"countDown":null})", "", {}, R"("countDown")"},
      {"TimerDirection", R"({"countDown":1})", "invalid type: integer `1`, expected unit"},
      {"TimerDirection", R"({"countUp":null,"countDown":null})", "expected value",
       "invalid value: map, expected map with a single key"},
      {"TimerDirection", "1", "expected value", "invalid type: integer `1`, expected string or map"},
      {"TimerDirection", R"("CountDown")", "unknown variant `CountDown`, expected `countUp` or `countDown`"},
      {"NetworkDestination", R"({"id":)" + kQid + "}", "", {},
       R"({"id":)" + kQid + R"(,"name":"Device 1","ipAddress":null,"port":null})"},
      {"NetworkDestination", R"({"id":)" + kQid + R"(,"port":65535})", ""},
      {"NetworkDestination", R"({"id":)" + kQid + R"(,"port":65536})", "invalid value: integer `65536`, expected u16"},
      {"NetworkDestination", R"({"id":)" + kQid + R"(,"port":-1})", "invalid value: integer `-1`, expected u16"},
      {"NetworkDestination", R"({"id":)" + kQid + R"(,"port":"80"})", R"(invalid type: string "80", expected u16)"},
      {"NetworkDestination", R"({"id":)" + kQid + R"(,"name":null})", "invalid type: null, expected a string"},
      {"NetworkDestination", "[" + kQid + "]", "invalid length 2, expected struct NetworkDestination with 4 elements"},
      {"NetworkDestination", "[" + kQid + R"(,"n","a"])", "invalid length 3, expected struct NetworkDestination with 4 elements"},
      {"NetworkDestination", "[" + kQid + R"(,"n",null,null])", ""},

      // Per-user settings.
      {"UserSettings", "{}", "missing field `disableHorizontalSnapping`"},
      {"UserSettings", R"({"disableHorizontalSnapping":false})", "missing field `disableVerticalSnapping`"},
      {"UserSettings", "{" + kSnapping + R"(,"performanceCueJumpPosition":1})", ""},
      {"UserSettings", "{" + kSnapping + R"(,"performanceCueJumpPosition":"1"})", R"(invalid type: string "1", expected f64)"},
      {"UserSettings", "{" + kSnapping + R"(,"activeSettingsSection":5})", "invalid type: integer `5`, expected a string"},
      {"UserSettings", "{" + kSnapping + R"(,"performanceCueFollowMode":"PageByPage"})",
       "unknown variant `PageByPage`, expected one of `manualScrolling`, `jumpWhenOffScreen`, `pageByPage`, `alwaysFollow`"},
      {"UserSettings", "{" + kSnapping + R"(,"performanceLayout":{"widgets":[]},"performanceLayout":{"widgets":[]}})",
       "duplicate field `performanceLayout`", ""},
      {"UserSettings", "[{},{\"widgets\":[]},{\"widgets\":[]},[\"none\",true,true],{\"format\":\"etcEos\"}]", "invalid length 5, expected struct UserSettings with 10 elements"},
      {"UserSettings", "[{},{\"widgets\":[]},{\"widgets\":[]},[\"none\",true,true],{\"format\":\"etcEos\"},false]",
       "invalid length 6, expected struct UserSettings with 10 elements"},
      {"UserSettings", "[{},{\"widgets\":[]},{\"widgets\":[]},[\"none\",true,true],{\"format\":\"etcEos\"},false,false]", ""},
      {"UserSettings", "[{},{\"widgets\":[]},{\"widgets\":[]},[\"none\",true,true],{\"format\":\"etcEos\"},false,false,\"pageByPage\",0.5,null,1]",
       "trailing characters", "invalid length 11, expected fewer elements in array"},
      {"PerformanceCueFollowMode", R"({"pageByPage":0})", "invalid type: integer `0`, expected unit"},
      {"UserSettingsByUsername", "{}", "", {}, "{}"},
      {"UserSettingsByUsername", R"({"a":{)" + kSnapping + R"(},"a":{"disableHorizontalSnapping":true,"disableVerticalSnapping":true}})",
       ""},
      {"UserSettingsByUsername", "[]", "invalid type: sequence, expected a map"},

      // Export settings.
      {"CsvExportSettings", R"({"format":"etcEos"})", "", {},
       R"({"format":"etcEos","standardTable":{"selectedColumns":["cueNumber","category","notes","description","pageNumber"],"visibilityOption":"allCues"},"etcEos":{"cueListNumber":"1","visibilityOption":"allCues"}})"},
      {"CsvExportSettings", R"({"etcEos":{"cueListNumber":"7","visibilityOption":"onlyVisibleCues"}})", "", {},
       R"({"format":"etcEos","standardTable":{"selectedColumns":["cueNumber","category","notes","description","pageNumber"],"visibilityOption":"onlyVisibleCues"},"etcEos":{"cueListNumber":"7","visibilityOption":"onlyVisibleCues"}})"},
      {"CsvExportSettings", R"({"standardTable":{"selectedColumns":["notes"],"visibilityOption":"onlyVisibleCues"}})", "", {},
       R"({"format":"standardTable","standardTable":{"selectedColumns":["notes"],"visibilityOption":"onlyVisibleCues"},"etcEos":{"cueListNumber":"1","visibilityOption":"onlyVisibleCues"}})"},
      {"CsvExportSettings", R"({"standardTable":{},"etcEos":{"cueListNumber":"2"}})", "", {},
       R"({"format":"standardTable","standardTable":{"selectedColumns":["cueNumber","category","notes","description","pageNumber"],"visibilityOption":"allCues"},"etcEos":{"cueListNumber":"2","visibilityOption":"allCues"}})"},
      {"CsvExportSettings", R"({"selectedColumns":["pageNumber","cueNumber"],"visibilityOption":"onlyVisibleCues"})", "", {},
       R"({"format":"standardTable","standardTable":{"selectedColumns":["pageNumber","cueNumber"],"visibilityOption":"onlyVisibleCues"},"etcEos":{"cueListNumber":"1","visibilityOption":"onlyVisibleCues"}})"},
      {"CsvExportSettings", R"({"format":"standardTable","selectedColumns":"ignored"})", ""},
      {"CsvExportSettings", "{}", "missing field `selectedColumns`"},
      {"CsvExportSettings", R"({"selectedColumns":[]})", "missing field `visibilityOption`"},
      {"CsvExportSettings", "null", "invalid type: null, expected struct CsvExportSettings"},
      {"CsvExportSettings", R"({"format":null})", "invalid type: null, expected string or map"},
      {"CsvExportSettings", R"({"format":"csv"})", "unknown variant `csv`, expected `standardTable` or `etcEos`"},
      {"CsvExportSettings", R"({"format":"etcEos","format":"standardTable"})", "", {},
       R"({"format":"standardTable","standardTable":{"selectedColumns":["cueNumber","category","notes","description","pageNumber"],"visibilityOption":"allCues"},"etcEos":{"cueListNumber":"1","visibilityOption":"allCues"}})"},
      {"EtcEosCsvExportSettings", "{}", "", {}, R"({"cueListNumber":"1","visibilityOption":"allCues"})"},
      {"EtcEosCsvExportSettings", "[]", "", {}, R"({"cueListNumber":"1","visibilityOption":"allCues"})"},
      {"EtcEosCsvExportSettings", R"({"cueListNumber":2})", "invalid type: integer `2`, expected a string"},
      {"EtcEosCsvExportSettings", R"({"cueListNumber":"A"})", "", {}, R"({"cueListNumber":"A","visibilityOption":"allCues"})"},
      {"StandardTableCsvExportSettings", R"({"selectedColumns":[]})", "", {}, R"({"selectedColumns":[],"visibilityOption":"allCues"})"},
      {"StandardTableCsvExportSettings", R"([[],"allCues",1])", "trailing characters",
       "invalid length 3, expected fewer elements in array"},
      {"PdfExportSettings", R"({"printWithCues":"none","includeOnlyVisibleCues":false,"generateTitlePage":true})", ""},
      {"PdfExportSettings", R"({"printWithCues":"none","includeOnlyVisibleCues":false})", "missing field `generateTitlePage`"},
      {"PdfExportSettings", R"({"printWithCues":"separatePageOdd","includeOnlyVisibleCues":false,"generateTitlePage":true})",
       "unknown variant `separatePageOdd`, expected one of `seperatePageOdd`, `pageLabelsOnly`, `seperatePageEven`, "
       "`none`, `landscapePages`"},

      // View settings: the tolerant reader.
      {"ViewSettings", "null", "", {},
       R"({"currentWindow":"pdf","zoomLevel":1.0,"tableViewOptions":{"zoomLevel":1.0,"columnWidths":{}},"documentWindowStates":{},"cueCategoryVisibility":{},"showViewMode":"editMode"})"},
      {"ViewSettings", "[1,2]", ""},
      {"ViewSettings", R"("text")", ""},
      {"ViewSettings", R"({"zoomLevel":2,"unknown":1})", "", {},
       R"({"currentWindow":"pdf","zoomLevel":2.0,"tableViewOptions":{"zoomLevel":1.0,"columnWidths":{}},"documentWindowStates":{},"cueCategoryVisibility":{},"showViewMode":"editMode"})"},
      {"ViewSettings", R"({"zoomLevel":"2"})", R"(invalid type: string "2", expected f64)"},
      {"ViewSettings", R"({"zoomLevel":null})", "invalid type: null, expected f64"},
      {"ViewSettings", R"({"zoomLevel":1,"zoomLevel":3})", "", {},
       R"({"currentWindow":"pdf","zoomLevel":3.0,"tableViewOptions":{"zoomLevel":1.0,"columnWidths":{}},"documentWindowStates":{},"cueCategoryVisibility":{},"showViewMode":"editMode"})"},
      {"ViewSettings", R"({"zoomLevel":"x","showViewMode":"y"})", R"(invalid type: string "x", expected f64)"},
      {"ViewSettings", R"({"currentWindow":null})", "invalid type: null, expected string or map"},
      {"ViewSettings", R"({"widgetsWindowState":{"x":10,"y":20,"width":300,"height":200}})", "", {},
       R"({"currentWindow":"pdf","zoomLevel":1.0,"tableViewOptions":{"zoomLevel":1.0,"columnWidths":{}},"documentWindowStates":{"Widgets":{"x":10,"y":20,"width":300,"height":200,"isOpen":false}},"cueCategoryVisibility":{},"showViewMode":"editMode"})"},
      {"ViewSettings",
       R"({"documentWindowStates":{"Pdf":{"x":-1,"y":2,"width":3,"height":4,"isOpen":true}},"widgetsWindowState":{"x":10,"y":20,"width":300,"height":200}})",
       "", {},
       R"({"currentWindow":"pdf","zoomLevel":1.0,"tableViewOptions":{"zoomLevel":1.0,"columnWidths":{}},"documentWindowStates":{"Pdf":{"x":-1,"y":2,"width":3,"height":4,"isOpen":true},"Widgets":{"x":10,"y":20,"width":300,"height":200,"isOpen":false}},"cueCategoryVisibility":{},"showViewMode":"editMode"})"},
      {"ViewSettings",
       R"({"documentWindowStates":{"Widgets":{"x":1,"y":2,"width":3,"height":4,"isOpen":true}},"widgetsWindowState":"junk"})",
       ""},
      {"ViewSettings", R"({"widgetsWindowState":null})", ""},
      {"ViewSettings", R"({"widgetsWindowState":{"x":10,"y":20,"width":300}})", "missing field `height`"},
      {"ViewSettings", R"({"widgetsWindowState":{"x":10,"y":20,"width":-3,"height":1}})",
       "invalid value: integer `-3`, expected u32"},
      {"ViewSettings", R"({"documentWindowStates":null})", "invalid type: null, expected a map"},
      {"ViewSettings", R"({"documentWindowStates":{"Main":{}}})",
       "unknown variant `Main`, expected one of `Pdf`, `Widgets`, `OscLog`, `OutgoingOscLog`"},
      {"ViewSettings", R"({"cueCategoryVisibility":{")" + kId + R"(":"hidden","{)" + kId + R"(}":"visible"}})", "", {},
       R"({"currentWindow":"pdf","zoomLevel":1.0,"tableViewOptions":{"zoomLevel":1.0,"columnWidths":{}},"documentWindowStates":{},"cueCategoryVisibility":{")" +
           kId + R"(":"visible"},"showViewMode":"editMode"})"},
      {"ViewSettings", R"({"cueCategoryVisibility":{"1":"visible"}})",
       "UUID parsing failed: invalid length: found 1"},
      {"DocumentWindowState", R"({"x":-120,"y":40,"width":800,"height":600,"isOpen":true})", ""},
      {"DocumentWindowState", R"({"x":10.5,"y":40,"width":800,"height":600,"isOpen":true})",
       "invalid type: floating point `10.5`, expected i32"},
      {"DocumentWindowState", R"({"x":1,"y":40,"width":800.0,"height":600,"isOpen":true})",
       "invalid type: floating point `800.0`, expected u32"},
      {"DocumentWindowState", R"({"x":1,"y":40,"width":800,"height":600})", "missing field `isOpen`"},
      {"DocumentWindowStates", R"({"widgets":{}})",
       "unknown variant `widgets`, expected one of `Pdf`, `Widgets`, `OscLog`, `OutgoingOscLog`"},
      {"DocumentWindowStates", R"({"Widgets":{"x":1,"y":2,"width":3}})", "missing field `height`"},
      {"TableViewOptions", R"({"columnWidths":{}})", "missing field `zoomLevel`"},
      {"TableViewOptions", R"({"zoomLevel":1,"columnWidths":{"a":-1}})", "invalid value: integer `-1`, expected u32"},
      {"TableViewOptions", R"({"zoomLevel":1,"columnWidths":null})", "invalid type: null, expected a map"},
      {"TableViewOptions", "[1.5]", "", {}, R"({"zoomLevel":1.5,"columnWidths":{}})"},
      {"WindowType", R"({"table":true})", "invalid type: boolean `true`, expected unit"},
      {"WindowType", R"({"pdf":null,"table":null})", "expected value", "invalid value: map, expected map with a single key"},
      {"WindowType", "1", "expected value", "invalid type: integer `1`, expected string or map"},
      {"WindowType", R"("grid")", "unknown variant `grid`, expected `pdf` or `table`"},
      {"ShowViewMode", R"("PerformanceMode")",
       "unknown variant `PerformanceMode`, expected one of `editMode`, `performanceMode`, `customizeViewMode`"},

      // Widgets.
      {"WidgetType", R"("goButtonPair")", ""},
      {"WidgetType", R"({"goButtonPair":null})", "", {}, R"("goButtonPair")"},
      {"WidgetType", R"({"goButtonPair":{}})", "invalid type: map, expected unit"},
      {"WidgetType", R"("stopwatch")", "invalid type: unit variant, expected newtype variant"},
      {"WidgetType", R"({"stopwatch":{}})", "missing field `timerId`"},
      {"WidgetType", R"({"stopwatch":{"timerId":)" + kQid + "}}", "", {},
       R"({"stopwatch":{"timerId":)" + kQid + "}}"},
      {"WidgetType", R"({"oscLog":["outgoing"]})", "", {}, R"({"oscLog":{"mode":"outgoing"}})"},
      {"WidgetType", R"({"goButton":null,"backButton":null})", "expected value",
       "invalid value: map, expected map with a single key"},
      {"WidgetType", R"("GoButton")", "unknown variant `GoButton`, expected " + kWidgetTags},
      {"WidgetType", R"("clock")", "unknown variant `clock`, expected " + kWidgetTags},
      {"WidgetType", R"("timerList")", "", {}, R"("timerList")"},
      {"WidgetType", R"("collaborationUsers")", "", {}, R"("collaborationUsers")"},
      {"WidgetInstance", R"({"id":"w","widgetType":"goButton","position":["left","top",1,2]})", "missing field `size`"},
      {"WidgetInstance", R"({"widgetType":"goButton"})", "missing field `id`"},
      {"WidgetInstance", R"({"id":7})", "invalid type: integer `7`, expected a string"},
      {"WidgetPosition", R"({"horizontalAnchor":"center"})", "unknown variant `center`, expected `left` or `right`"},
      {"WidgetPosition", R"({"horizontalAnchor":"left","verticalAnchor":"middle"})",
       "unknown variant `middle`, expected `top` or `bottom`"},
      {"WidgetPosition", R"(["left","top",20,0.1])", "", {},
       R"({"horizontalAnchor":"left","verticalAnchor":"top","x":20.0,"y":0.1})"},
      {"WidgetSize", "[1]", "invalid length 1, expected struct WidgetSize with 2 elements"},
      {"PerformanceLayout", R"({"widgets":[]})", "", {}, R"({"widgets":[]})"},
      {"PerformanceLayout", "{}", "missing field `widgets`"},
      {"OscLogMode", R"("both")", "unknown variant `both`, expected `incoming` or `outgoing`"},

      // Show and container.
      {"ShowFile", R"({"cues":[],"settings":)" + kSettings + "}", ""},
      {"ShowFile", R"({"settings":)" + kSettings + "}", "missing field `cues`"},
      {"ShowFile", R"({"cues":[]})", "missing field `settings`"},
      {"ShowFile", "{}", "missing field `cues`"},
      {"ShowFile", R"({"cues":[],"cues":[],"settings":)" + kSettings + "}", "duplicate field `cues`", ""},
      {"ShowFile", R"({"c\u0075es":[],"settings":)" + kSettings + "}", ""},
      {"ShowFile", R"({"cues":[],"cueCategories":null,"settings":)" + kSettings + "}",
       "invalid type: null, expected a sequence"},
      {"ShowFile", "[[],[],null,{}," + kSettings + "]", ""},
      {"ShowFile", "[]", "invalid length 0, expected struct ShowFile with 5 elements"},
      {"ShowFile", "[[]]", "invalid length 4, expected struct ShowFile with 5 elements"},
      {"ShowFile", "[[],[],null,{}," + kSettings + ",1]", "trailing characters",
       "invalid length 6, expected fewer elements in array"},
      {"ShowFile", "5", "invalid type: integer `5`, expected struct ShowFile"},
      {"BackendData", "{}", "missing field `networking`"},
      {"BackendData", R"([["10.0.0.2:9000","Enabled"]])", "", {},
       R"({"networking":{"osc_server_socket":"10.0.0.2:9000","osc_server_state":"Enabled"}})"},
      {"Networking", R"({"osc_server_socket":"127.0.0.1:8006","osc_server_state":"Enabled"})", ""},
      {"Networking", R"({"osc_server_socket":"localhost:8006","osc_server_state":"Enabled"})",
       "invalid IPv4 socket address syntax"},
      {"Networking", R"({"osc_server_socket":"[::1]:8006","osc_server_state":"Enabled"})",
       "invalid IPv4 socket address syntax"},
      {"Networking", R"({"osc_server_socket":"127.0.0.1","osc_server_state":"Enabled"})",
       "invalid IPv4 socket address syntax"},
      {"Networking", R"({"osc_server_socket":8006,"osc_server_state":"Enabled"})",
       "invalid type: integer `8006`, expected IPv4 socket address"},
      {"Networking", R"({"osc_server_socket":"127.0.0.1:8006"})", "missing field `osc_server_state`"},
      {"OscServerActiveState", R"("enabled")", "unknown variant `enabled`, expected `Enabled` or `Disabled`"},
      {"OscServerActiveState", R"({"Enabled":null})", "", {}, R"("Enabled")"},
      {"FileSchemaVersion", R"("V0_14_0")",
       "unknown variant `V0_14_0`, expected one of `V0_13_0`, `V0_12_4`, `V0_12_2`, `V0_12_1`, `V0_12_0`, `V0_11_0`, "
       "`V0_10_3`, `V0_10_2`, `V0_10_1`, `V0_10_0`, `V0_9_6`, `V0_9_5`, `V0_9_4`, `V0_9_3`, `V0_9_2`, `V0_8_5`, "
       "`V0_8_3`, `V0_7_5`, `V0_7_1`"},
      {"EncodedShwFile", R"({"showFile":{"cues":[],"settings":)" + kSettings + R"(},"pdf":""})",
       "missing field `appVersion`"},
      {"EncodedShwFile", R"({"appVersion":""})", "missing field `showFile`"},
      {"EncodedShwFile", R"([{"cues":[],"settings":)" + kSettings + R"(},""])",
       "invalid length 3, expected struct EncodedShwFile with 5 elements"},
      {"EncodedShwFile", R"({"showFile":{"cues":[],"settings":)" + kSettings +
                             R"(},"pdf":"","appVersion":"1","backendData":null})",
       "invalid type: null, expected struct BackendData"},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// The tests are numbered, not named, so the type and input printed here are what leads from a
// failure back to its row. The expected texts are left out because the failed comparison prints
// them.
void PrintTo(const Case& c, std::ostream* out) { *out << c.type << " " << c.input; }

// Holds no state of its own; it only ties the row type to the test. Running each row as a separate
// test means that a row that stops early, or whose type name is unknown, does not hide the results
// of the rows after it.
class RecordCases : public ::testing::TestWithParam<Case> {};

// Runs one row on both paths. The text path is judged first by its error, then the value path by
// its own expected error, which is usually the same one. The written output is compared with the
// row on the value path alone, and the text path is held to it by comparing the two outputs. The
// checks on the text path do not stop the test, so one run shows whether a fault lies in one path
// or in both.
TEST_P(RecordCases, ReadFromTextAndFromValue) {
  const Case& c = GetParam();
  // Throws for a name that has no entry, which GoogleTest reports as a failure of this row. The
  // pair it returns refers to a static table and outlives the test.
  const Readers& read = readers(c.type);
  // This path reads the record while it scans the text, so it sees things that a parsed value no
  // longer shows, such as a key given twice. Its errors end with a line and a column.
  const Outcome text = read.text(c.input);
  if (c.error.empty()) {
    // A check that lets the test go on, so that the value path is still tried when this one fails.
    // The error is printed because it tells why the input was refused.
    EXPECT_TRUE(text.ok) << text.error;
  } else {
    // Catches an input that is read although the row expects a refusal. In that case text.error is
    // empty, and the comparison below fails too without throwing, since substr(0, n) of an empty
    // string is just empty.
    EXPECT_FALSE(text.ok);
    // 9 is the length of " at line ". For "missing field `page`", which has 20 characters, the
    // first 29 characters are compared, and the line and column after them are ignored. Including
    // " at line " also fixes where the message ends: a row that gives "expected u3" would not
    // match a message that ends in "expected u32". The exact places are checked by the JsonText
    // tests.
    EXPECT_EQ(text.error.substr(0, c.error.size() + 9), c.error + " at line ") << text.error;
  }
  // An unset value_error takes over the error of the text path, so a row without a fourth entry
  // demands the same message twice. A set but empty one stays empty and means that the value
  // reads. For the point with x given as 1 and then 2, the text path must report the duplicate
  // field, while here the result is "" and the point is expected with x as 2.0.
  const std::string value_error = c.value_error.value_or(c.error);
  // The input is parsed into a JSON value first and the record is read from that. Repeated keys
  // have been merged by then, with the last value kept. If the parse itself fails, the error
  // begins with "(not JSON) ", so a syntax slip in a row cannot pass for the record error it
  // expects.
  const Outcome value = read.value(c.input);
  if (value_error.empty()) {
    // Stops here on failure, because nothing was written and the comparisons below would only
    // repeat the fault as confusing differences from an empty text.
    ASSERT_TRUE(value.ok) << value.error;
    // Empty can safely stand for "not given", because the compact text of a value that was read
    // has at least one character; even an empty map is written as {}.
    if (!c.written.empty()) {
      // An exact comparison of strings, so it also pins the defaults that were filled in, the
      // order of the members and the form of numbers. For a csv export that gives just the etcEos
      // part with "onlyVisibleCues", it shows that the standard table takes over that visibility
      // instead of its usual "allCues".
      EXPECT_EQ(value.written, c.written);
    }
    // Rows with a repeated key reach this point with a text path that was rightly refused. It has
    // no output then, and comparing it with the output of the value path would fail a correct row.
    if (text.ok) {
      // Ties the text path to the output checked above, and it is the only check on the output in
      // rows that give none. For two equal user names in a map, which neither path refuses, it
      // shows that both keep the same one of the two entries.
      EXPECT_EQ(text.written, value.written);
    }
  } else {
    EXPECT_FALSE(value.ok);
    // Compared in full, unlike the text path: an error from a parsed value has no place, because
    // the value does not record where in the text it came from. A line and column showing up here
    // would therefore fail the row.
    EXPECT_EQ(value.error, value_error);
  }
}

// The tests are numbered by their position in the table, so a row put in the middle shifts the
// numbers of those behind it. A filter written for one number then picks another row.
INSTANTIATE_TEST_SUITE_P(AllRecords, RecordCases, ::testing::ValuesIn(cases()));

}  // namespace
}  // namespace file_struct::testing
