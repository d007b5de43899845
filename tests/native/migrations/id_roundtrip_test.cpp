// The way down to synthetic numbers and back up, for reference repair.
#include <gtest/gtest.h>

#include "file_struct/migrations/id_migration.hpp"
#include "file_struct/migrations/uuid_v7.hpp"
#include "migration_test_support.hpp"

namespace file_struct::id_migration {
namespace {

using test_support::is_v7;

constexpr const char* kA = "018f0000-0000-7000-8000-00000000000a";
constexpr const char* kB = "018f0000-0000-7000-8000-00000000000b";
constexpr const char* kC = "018f0000-0000-7000-8000-00000000000c";
// Used only in references, never as the id of a record. It has the version-7 form itself, so a
// version check alone can't tell it from a newly made UUID.
constexpr const char* kGone = "018f0000-0000-7000-8000-0000000000ff";

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` isn't
  // replaced again. `from` must not be empty, or the loop would never end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Shows are written with A, B, C and GONE standing for the texts above.
Json show_of(std::string text) {
  text = replace_all(text, "GONE", kGone);
  // The letters are matched together with their quotes, so a capital A inside a longer string
  // stays as it is.
  text = replace_all(text, "\"A\"", std::string("\"") + kA + "\"");
  text = replace_all(text, "\"B\"", std::string("\"") + kB + "\"");
  text = replace_all(text, "\"C\"", std::string("\"") + kC + "\"");
  return Json::parse(text);
}

// The same letters are reused across kinds on purpose of the checks below: "A" is at once a cue, a
// category, a destination and a widget. A number or map entry taken from the wrong kind therefore
// shows up as a wrong value.
constexpr const char* kSmallShow = R"({
  "cues": [
    {"id": "A", "cueCategory": "B", "cueDestination": {"cueId": "B"},
     "cueExtensions": [{"timer": {"timerId": "C"}}, {"flag": {"flagged": true}}, {"osc": {"sendString": "/x", "networkDestinationId": "A"}}]},
    {"id": "B", "cueCategory": "A", "cueDestination": null, "cueExtensions": []},
    {"id": "C", "cueCategory": "A", "cueDestination": {"pagePosition": {"x": 1, "y": 2, "page": 1}}, "cueExtensions": []}],
  "cueCategories": [{"id": "A"}, {"id": "B"}],
  "userSettingsByUsername": {"u": {"viewSettings": {"cueCategoryVisibility": {"A": "visible", "B": "hidden"}},
    "performanceLayout": {"widgets": [{"id": "A", "widgetType": {"stopwatch": {"timerId": "C"}}}]},
    "widgetsWindowLayout": {"widgets": []}}},
  "settings": {"timers": [{"id": "C"}], "networkDestinations": [{"id": "A"}]}})";

TEST(IdDowngrade, NumbersEachKindFromOneAndRemembersTheUuids) {
  Json show = show_of(kSmallShow);
  const IdMaps maps = downgrade_uuids_to_numeric_ids(show);
  const Json& cues = show["cues"];
  EXPECT_EQ(cues[0]["id"], 1);
  EXPECT_EQ(cues[1]["id"], 2);
  EXPECT_EQ(cues[2]["id"], 3);
  EXPECT_EQ(show["cueCategories"][0]["id"], 1);
  EXPECT_EQ(show["cueCategories"][1]["id"], 2);
  EXPECT_EQ(show["settings"]["timers"][0]["id"], 1);
  EXPECT_EQ(show["settings"]["networkDestinations"][0]["id"], 1);
  // Category "B" is second in its list, hence 2; the cue destination below is also 2 because cue
  // "B" is the second cue.
  EXPECT_EQ(cues[0]["cueCategory"], 2);
  EXPECT_EQ(cues[0]["cueDestination"]["cueId"], 2);
  // The list of extensions becomes an object with one list per kind, and ids inside each row are
  // turned into numbers too.
  EXPECT_EQ(cues[0]["cueExtensions"],
            Json::parse(R"({"timer": [{"timer": {"timerId": 1}}], "flag": [{"flag": {"flagged": true}}],
                                                      "osc": [{"osc": {"sendString": "/x", "networkDestinationId": 1}}]})"));
  const Json& user = show["userSettingsByUsername"]["u"];
  // Object keys are text, so category numbers appear here as "1" and "2".
  EXPECT_EQ(user["viewSettings"]["cueCategoryVisibility"], Json::parse(R"({"1": "visible", "2": "hidden"})"));
  EXPECT_EQ(user["performanceLayout"]["widgets"][0],
            Json::parse(R"({"id": 1, "widgetType": {"stopwatch": {"timerId": 1}}})"));
  EXPECT_EQ(maps.get("cues", 3), kC);
  EXPECT_EQ(maps.get("cueCategories", 2), kB);
  EXPECT_EQ(maps.get("timers", 1), kC);
  EXPECT_EQ(maps.get("networkDestinations", 1), kA);
  EXPECT_EQ(maps.get("widgets", 1), kA);
  // The show has three cues, so 4 has no entry; an unknown number and an unknown kind both give
  // nullopt rather than an error.
  EXPECT_EQ(maps.get("cues", 4), std::nullopt);
  EXPECT_EQ(maps.get("someKind", 1), std::nullopt);
}

TEST(IdDowngrade, StraightBackUpRestoresEveryIdAndReference) {
  Json show = show_of(kSmallShow);
  const IdMaps maps = downgrade_uuids_to_numeric_ids(show);
  // The maps are what lead from a number back to its old UUID, so they must come from the
  // downgrade of this same show.
  upgrade_synthetic_ids_to_uuids(show, maps);
  Json expected = show_of(kSmallShow);
  // Extensions come back ordered by kind name.
  expected["cues"][0]["cueExtensions"] =
      show_of(R"([{"flag": {"flagged": true}}, {"osc": {"sendString": "/x", "networkDestinationId": "A"}},
                                                     {"timer": {"timerId": "C"}}])");
  // Comparing whole shows covers references and visibility keys as well as the records' own ids.
  EXPECT_EQ(show, expected);
}

TEST(IdDowngrade, DefaultTimerGoesDownByPlaceNotAsZero) {
  Json show = Json::parse(R"({"cues": [], "settings": {"timers": [{"id": "00000000-0000-4000-8000-000000000001"}]}})");
  const IdMaps maps = downgrade_uuids_to_numeric_ids(show);
  // The first timer gets 1 whatever its UUID. Zero is kept for references that name no record, as
  // the next test shows.
  EXPECT_EQ(show["settings"]["timers"][0]["id"], 1);
  upgrade_synthetic_ids_to_uuids(show, maps);
  EXPECT_EQ(show["settings"]["timers"][0]["id"], "00000000-0000-4000-8000-000000000001");
}

TEST(IdDowngrade, ReferencesToNoRecordGoDownAsZeroAndComeBackAsNewUuids) {
  Json show = show_of(
      R"({"cues": [{"id": "A", "cueCategory": "GONE", "cueDestination": {"cueId": "GONE"}}], "cueCategories": []})");
  const IdMaps maps = downgrade_uuids_to_numeric_ids(show);
  // No category or cue has this UUID, so both references become 0 and the old text is lost.
  EXPECT_EQ(show["cues"][0]["cueCategory"], 0);
  EXPECT_EQ(show["cues"][0]["cueDestination"]["cueId"], 0);
  upgrade_synthetic_ids_to_uuids(show, maps);
  EXPECT_EQ(show["cues"][0]["id"], kA);
  EXPECT_TRUE(is_v7(show["cues"][0]["cueCategory"]));
  // Needed beside the version check, because the old UUID would pass that check too.
  EXPECT_NE(show["cues"][0]["cueCategory"], kGone);
}

TEST(IdDowngrade, CuesSharingOneUuidGoDownApartAndComeBackTogether) {
  Json show = show_of(R"({"cues": [{"id": "A"}, {"id": "A"}, {"id": "B", "cueDestination": {"cueId": "A"}}]})");
  const IdMaps maps = downgrade_uuids_to_numeric_ids(show);
  EXPECT_EQ(show["cues"][0]["id"], 1);
  EXPECT_EQ(show["cues"][1]["id"], 2);
  // Both cues have UUID A, numbered 1 and 2, and the reference to A takes the later number. Since
  // 1 and 2 both lead back to A, the way up still restores the show exactly.
  EXPECT_EQ(show["cues"][2]["cueDestination"]["cueId"], 2);
  upgrade_synthetic_ids_to_uuids(show, maps);
  EXPECT_EQ(show, show_of(R"({"cues": [{"id": "A"}, {"id": "A"}, {"id": "B", "cueDestination": {"cueId": "A"}}]})"));
}

TEST(IdDowngrade, OscLogWidgetsAreDroppedAndTakeNoNumber) {
  // Both spellings of the type are covered: "oscLog" as plain text and as the key of an object.
  Json show = show_of(R"({"cues": [], "userSettingsByUsername": {
    "u": {"performanceLayout": {"widgets": [{"id": "A", "widgetType": "goButton"}, {"id": "B", "widgetType": {"oscLog": {"mode": "incoming"}}},
                                            {"id": "C", "widgetType": {"stopwatch": {"timerId": "GONE"}}}]}},
    "v": {"performanceLayout": {"widgets": [{"id": "C", "widgetType": "oscLog"}, {"id": "A", "widgetType": "goButton"}]}}}})");
  const IdMaps maps = downgrade_uuids_to_numeric_ids(show);
  const Json& users = show["userSettingsByUsername"];
  EXPECT_EQ(
      users["u"]["performanceLayout"]["widgets"],
      Json::parse(R"([{"id": 1, "widgetType": "goButton"}, {"id": 2, "widgetType": {"stopwatch": {"timerId": 0}}}])"));
  EXPECT_EQ(users["v"]["performanceLayout"]["widgets"], Json::parse(R"([{"id": 1, "widgetType": "goButton"}])"));
  upgrade_synthetic_ids_to_uuids(show, maps);
  // `users` was bound before the upgrade, so these checks rely on the show being changed in place.
  // Dropped widgets don't return: "A" stays first in "v".
  EXPECT_EQ(users["v"]["performanceLayout"]["widgets"][0]["id"], kA);
  EXPECT_EQ(users["u"]["performanceLayout"]["widgets"][1]["id"], kC);
}

TEST(IdDowngrade, WhichWidgetsCanGoDown) {
  struct Case {
    const char* widget;
    bool downgradable;
  };
  // For an object type the first key decides: oscLog before stopwatch can't go down, stopwatch
  // before oscLog can. A missing, empty or numeric type, or a widget that is no object at all,
  // counts as able to go down.
  const Case cases[] = {
      {R"({"widgetType": "oscLog"})", false},
      {R"({"widgetType": {"oscLog": {"mode": "outgoing"}}})", false},
      {R"({"widgetType": {"oscLog": null, "stopwatch": {}}})", false},
      {R"({"widgetType": {"stopwatch": {}, "oscLog": null}})", true},
      {R"({"widgetType": "goButton"})", true},
      {R"({"widgetType": {}})", true},
      {R"({"widgetType": 3})", true},
      {R"({"id": "x"})", true},
      {"7", true},
  };
  for (const Case& c : cases) {
    // Adds the widget's text to a failure, which would otherwise not tell which row it came from.
    SCOPED_TRACE(c.widget);
    EXPECT_EQ(is_downgradable_widget(Json::parse(c.widget)), c.downgradable);
  }
}

TEST(IdDowngrade, NumericWidgetIdTakesANumberAndComesBackNew) {
  Json show = Json::parse(
      R"({"cues": [], "userSettingsByUsername": {"u": {"performanceLayout": {"widgets": [{"id": 7}, {"id": null}]}}}})");
  const IdMaps maps = downgrade_uuids_to_numeric_ids(show);
  const Json& widgets = show["userSettingsByUsername"]["u"]["performanceLayout"]["widgets"];
  EXPECT_EQ(widgets[0]["id"], 1);
  EXPECT_EQ(widgets[1]["id"], 2);
  // Neither 7 nor null is a UUID, so there is nothing to remember. The widgets still get numbers
  // by place, 1 and 2, and with no entry to lead back they receive new UUIDs on the way up.
  EXPECT_TRUE(maps.widgets.empty());
  upgrade_synthetic_ids_to_uuids(show, maps);
  EXPECT_TRUE(is_v7(widgets[0]["id"]));
  EXPECT_TRUE(is_v7(widgets[1]["id"]));
}

TEST(IdDowngrade, VisibilityKeysNamingNoCategoryCollapseIntoOneZeroEntry) {
  Json show = show_of(R"({"cues": [], "cueCategories": [{"id": "A"}], "userSettingsByUsername": {"u": {"viewSettings": {
    "cueCategoryVisibility": {"B": "hidden", "A": "visible", "C": "skipped"}}}}})");
  const IdMaps maps = downgrade_uuids_to_numeric_ids(show);
  Json& visibility = show["userSettingsByUsername"]["u"]["viewSettings"]["cueCategoryVisibility"];
  // "B" and "C" name no category and both become key "0", where the later value "skipped" replaces
  // "hidden". "A" is the first category and becomes "1".
  EXPECT_EQ(visibility.dump(), R"({"0":"skipped","1":"visible"})");
  upgrade_synthetic_ids_to_uuids(show, maps);
  // The new key can't be known beforehand, so entries are reached by position instead of by name.
  auto entry = visibility.items().begin();
  EXPECT_TRUE(is_v7(entry.key()));
  EXPECT_NE(entry.key(), kA);
  EXPECT_EQ(entry.value(), "skipped");
  ++entry;
  EXPECT_EQ(entry.key(), kA);
}

TEST(IdDowngrade, ExtensionRowsAreGroupedByTheirFirstKey) {
  Json show = Json::parse(
      R"({"cues": [{"cueExtensions": [{"timer": {"n": 1}}, {"flag": {"n": 2}}, 5, {}, {"timer": {"n": 3}, "extra": 1}]}]})");
  const IdMaps maps = downgrade_uuids_to_numeric_ids(show);
  // Rows are kept whole, so "extra" stays with its timer row. The 5 and the empty object have no
  // first key to group by and are left out. Comparing dumped text makes the order of kinds count
  // as well.
  EXPECT_EQ(show["cues"][0]["cueExtensions"].dump(),
            R"({"timer":[{"timer":{"n":1}},{"timer":{"n":3},"extra":1}],"flag":[{"flag":{"n":2}}]})");
  upgrade_synthetic_ids_to_uuids(show, maps);
  // Kinds come back sorted by name, so the flag row now precedes the timer rows, while rows of one
  // kind keep their order.
  EXPECT_EQ(show["cues"][0]["cueExtensions"].dump(),
            R"([{"flag":{"n":2}},{"timer":{"n":1}},{"timer":{"n":3},"extra":1}])");
}

TEST(IdSyntheticUpgrade, RecordsAddedBelowGetNewUuidsThatReferencesFollow) {
  Json show = Json::parse(
      R"({"cues": [{"id": 9}, {"id": 1, "cueDestination": {"cueId": 9}}, {"id": 9}, {"id": 2, "cueDestination": {"cueId": 9}}],
                              "userSettingsByUsername": {"u": {"viewSettings": {"cueCategoryVisibility": {"": "hidden"}}}}})");
  IdMaps maps;
  // Only number 1 has an entry; 9 and 2 stand for cues added while the show was in numeric form.
  maps.cues[1] = kA;
  upgrade_synthetic_ids_to_uuids(show, maps);
  const Json& cues = show["cues"];
  EXPECT_TRUE(is_v7(cues[0]["id"]));
  EXPECT_EQ(cues[1]["id"], kA);
  // Two cues numbered 9 are still two records, so each gets a UUID of its own.
  EXPECT_NE(cues[0]["id"], cues[2]["id"]);
  // References to 9 resolve to the last record created with that number.
  EXPECT_EQ(cues[1]["cueDestination"]["cueId"], cues[2]["id"]);
  EXPECT_EQ(cues[3]["cueDestination"]["cueId"], cues[2]["id"]);
  // The show has no categories, so this key names no record and gets a new UUID as well.
  EXPECT_TRUE(
      is_v7(show["userSettingsByUsername"]["u"]["viewSettings"]["cueCategoryVisibility"].items().begin().key()));
}

}  // namespace
}  // namespace file_struct::id_migration
