// Numeric ids of 0.12.4 to UUID texts, on the show's JSON form.
#include <gtest/gtest.h>

#include <regex>

#include "file_struct/migrations/upgrade/upgrade_ids_to_uuids.hpp"
#include "file_struct/migrations/uuid_v7.hpp"
#include "migration_test_support.hpp"

namespace file_struct::id_migration {
namespace {

using test_support::is_v7;

// Parses the text and upgrades it in place; text that is not valid JSON throws out of Json::parse
// and fails the calling test.
Json upgraded(const char* text) {
  Json show = Json::parse(text);
  upgrade_ids_to_uuids(show);
  return show;
}

// Numbers are looked up per kind: timer 0 and network destination 1 have fixed UUIDs, while timer
// 1 and destination 2 get fresh v7 ones. So the same number 1 is built in for a destination and
// ordinary for a timer.
TEST(UpgradeIdsToUuids, BuiltInTimerAndDestinationGetFixedIds) {
  const Json show = upgraded(R"({
    "cues": [{"id": 1, "cueExtensions": {"timer": [{"timer": {"timerId": 0}}], "osc": [{"osc": {"networkDestinationId": 1}}]}}],
    "settings": {"timers": [{"id": 0}, {"id": 1}], "networkDestinations": [{"id": 1}, {"id": 2}]}})");
  const Json& settings = show["settings"];
  EXPECT_EQ(settings["timers"][0]["id"], kDefaultTimerUuid);
  EXPECT_TRUE(is_v7(settings["timers"][1]["id"]));
  EXPECT_EQ(settings["networkDestinations"][0]["id"], kDefaultNetworkDestinationUuid);
  EXPECT_TRUE(is_v7(settings["networkDestinations"][1]["id"]));
  // The input groups the extensions by kind, timer before osc. The upgrade also flattens them into
  // one list ordered by group name, so osc is at 0 and timer at 1.
  const Json& extensions = show["cues"][0]["cueExtensions"];
  ASSERT_TRUE(extensions.is_array());
  EXPECT_EQ(extensions[0]["osc"]["networkDestinationId"], kDefaultNetworkDestinationUuid);
  EXPECT_EQ(extensions[1]["timer"]["timerId"], kDefaultTimerUuid);
}

// Two cues may carry the same number. Each still gets a UUID of its own, and a reference to 5
// follows the last cue that had it, here index 1.
TEST(UpgradeIdsToUuids, ReferenceToASharedNumberNamesTheLaterRecord) {
  const Json show = upgraded(R"({"cues": [{"id": 5}, {"id": 5}, {"id": 6, "cueDestination": {"cueId": 5}}]})");
  EXPECT_NE(show["cues"][0]["id"], show["cues"][1]["id"]);
  EXPECT_EQ(show["cues"][2]["cueDestination"]["cueId"], show["cues"][1]["id"]);
}

// Widget numbers share one mapping for the whole show: 3 becomes the same UUID in both layouts of
// user a and in user b, while 4 becomes another. This differs from cues, where a repeated number
// gives separate UUIDs.
TEST(UpgradeIdsToUuids, OneWidgetNumberIsOneUuidAcrossUsersAndLayouts) {
  const Json show = upgraded(R"({"cues": [], "userSettingsByUsername": {
    "a": {"performanceLayout": {"widgets": [{"id": 3}]}, "widgetsWindowLayout": {"widgets": [{"id": 3}, {"id": 4}]}},
    "b": {"performanceLayout": {"widgets": [{"id": 3}]}}}})");
  const Json& users = show["userSettingsByUsername"];
  const Json first = users["a"]["performanceLayout"]["widgets"][0]["id"];
  EXPECT_TRUE(is_v7(first));
  EXPECT_EQ(users["a"]["widgetsWindowLayout"]["widgets"][0]["id"], first);
  EXPECT_EQ(users["b"]["performanceLayout"]["widgets"][0]["id"], first);
  EXPECT_NE(users["a"]["widgetsWindowLayout"]["widgets"][1]["id"], first);
}

// Category 9 has no record, so each reference to it gets a new UUID, and the two cues do not come
// to share one. Neither may take the UUID of the existing category 1. An id that is already text
// is kept even when it is no UUID.
TEST(UpgradeIdsToUuids, DanglingReferencesGetUuidsOfTheirOwn) {
  const Json show = upgraded(R"({
    "cues": [{"id": 1, "cueCategory": 9}, {"id": 2, "cueCategory": 9}],
    "cueCategories": [{"id": 1}],
    "settings": {"timers": [{"id": "already-a-text"}]},
    "userSettingsByUsername": {"u": {"performanceLayout": {"widgets": [{"id": 1, "widgetType": {"stopwatch": {"timerId": 42}}}]}}}})");
  const Json& cues = show["cues"];
  EXPECT_TRUE(is_v7(cues[0]["cueCategory"]));
  EXPECT_TRUE(is_v7(cues[1]["cueCategory"]));
  EXPECT_NE(cues[0]["cueCategory"], cues[1]["cueCategory"]);
  EXPECT_NE(cues[0]["cueCategory"], show["cueCategories"][0]["id"]);
  EXPECT_EQ(show["settings"]["timers"][0]["id"], "already-a-text");
  EXPECT_TRUE(is_v7(
      show["userSettingsByUsername"]["u"]["performanceLayout"]["widgets"][0]["widgetType"]["stopwatch"]["timerId"]));
}

// Only integers that fit a signed 64-bit value count as ids. A fraction such as 2.0, the largest
// unsigned 64-bit number, quoted digits, null, a boolean and an array pass through unchanged, both
// as a record's id and as a reference.
TEST(UpgradeIdsToUuids, ValuesThatAreNotNumericIdsStayAsTheyAre) {
  for (const char* id : {"2.0", "18446744073709551615", "\"12\"", "null", "true", "[1]"}) {
    SCOPED_TRACE(id);
    const Json show =
        upgraded((std::string(R"({"cues": [{"id": )") + id + R"(, "cueCategory": )" + id + "}]}").c_str());
    EXPECT_EQ(show["cues"][0]["id"], Json::parse(id));
    EXPECT_EQ(show["cues"][0]["cueCategory"], Json::parse(id));
  }
  // The sign does not matter: -3 is converted like other integers, and the reference to it
  // resolves.
  const Json negative = upgraded(R"({"cues": [{"id": -3}, {"id": 4, "cueDestination": {"cueId": -3}}]})");
  EXPECT_TRUE(is_v7(negative["cues"][0]["id"]));
  EXPECT_EQ(negative["cues"][1]["cueDestination"]["cueId"], negative["cues"][0]["id"]);
}

// Null means that no destination is chosen. It must not be taken for a dangling reference, which
// would get a new UUID; only the grouping around the row changes.
TEST(UpgradeIdsToUuids, OscRowWithoutDestinationKeepsNull) {
  const Json show = upgraded(
      R"({"cues": [{"id": 1, "cueExtensions": {"osc": [{"osc": {"sendString": "/go", "networkDestinationId": null}}]}}]})");
  EXPECT_EQ(show["cues"][0]["cueExtensions"],
            Json::parse(R"([{"osc": {"sendString": "/go", "networkDestinationId": null}}])"));
}

// Keys are texts here, so the number is read from the key: "2" and "7" become their categories'
// UUIDs, "x" is no number and stays, and "77" has no category and gets a new UUID.
TEST(UpgradeIdsToUuids, VisibilityKeysAreRekeyedInOrder) {
  ScopedUuidSource ids(counting_uuid_source());
  const Json show = upgraded(R"({"cues": [], "cueCategories": [{"id": 2}, {"id": 7}],
    "userSettingsByUsername": {"u": {"viewSettings": {"cueCategoryVisibility": {"2": "hidden", "x": "visible", "77": "skipped", "+7": "hidden", "7": "visible"}}}}})");
  const Json& visibility = show["userSettingsByUsername"]["u"]["viewSettings"]["cueCategoryVisibility"];
  const std::string two = show["cueCategories"][0]["id"];
  const std::string seven = show["cueCategories"][1]["id"];
  // Copied into a vector so that the position of each entry can be checked as well as its value.
  std::vector<std::pair<std::string, Json>> entries;
  for (const auto& entry : visibility.items()) entries.emplace_back(entry.key(), entry.value());
  // Five keys go in and four come out, since "+7" and "7" merge. The assertion also guards the
  // indexing below.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], std::make_pair(two, Json("hidden")));
  EXPECT_EQ(entries[1], std::make_pair(std::string("x"), Json("visible")));
  EXPECT_TRUE(is_v7(entries[2].first));
  EXPECT_NE(entries[2].first, two);
  EXPECT_NE(entries[2].first, seven);
  EXPECT_EQ(entries[2].second, "skipped");
  // "+7" and "7" name one category: one entry, at the first place, last value.
  EXPECT_EQ(entries[3], std::make_pair(seven, Json("visible")));
}

// Groups are joined in order of their names, and rows keep their order within a group. A group
// that is not an array adds nothing, an empty group likewise, and a cue that already holds a list
// keeps it. In the last case clock, flag and timer follow each other, so the stray 7 from flag
// lands in the middle.
TEST(UpgradeIdsToUuids, GroupedExtensionsBecomeOneListOrderedByGroupName) {
  struct Case {
    const char* grouped;
    const char* flat;
  };
  const Case cases[] = {
      {R"({"timer": [{"timer": {"command": "start"}}], "flag": [{"flag": {"flagged": true}}, {"flag": {"flagged": false}}]})",
       R"([{"flag": {"flagged": true}}, {"flag": {"flagged": false}}, {"timer": {"command": "start"}}])"},
      {R"({"osc": {"sendString": "/x"}})", "[]"},
      {"{}", "[]"},
      {R"([{"flag": {"flagged": true}}])", R"([{"flag": {"flagged": true}}])"},
      {R"({"timer": [{"timer": {}}], "osc": [], "clock": [{"clock": {}}], "flag": [7]})",
       R"([{"clock": {}}, 7, {"timer": {}}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grouped);
    const Json show = upgraded((std::string(R"({"cues": [{"id": 1, "cueExtensions": )") + c.grouped + "}]}").c_str());
    EXPECT_EQ(show["cues"][0]["cueExtensions"], Json::parse(c.flat));
  }
}

// A container of the wrong type is left whole, and its neighbours are still converted: the 3 in
// cueCategories stays while the record after it gets its UUID.
TEST(UpgradeIdsToUuids, MissingOrMistypedContainersAreSkipped) {
  const Json odd = upgraded(R"({"cues": {"id": 1}, "cueCategories": [3, {"id": 4}], "settings": {"timers": "none"},
    "userSettingsByUsername": {"u": 5, "v": {"performanceLayout": {"widgets": {"id": 1}}}}})");
  EXPECT_EQ(odd["cues"], Json::parse(R"({"id": 1})"));
  EXPECT_EQ(odd["cueCategories"][0], 3);
  EXPECT_TRUE(is_v7(odd["cueCategories"][1]["id"]));
  EXPECT_EQ(odd["settings"]["timers"], "none");
  EXPECT_EQ(odd["userSettingsByUsername"]["u"], 5);
  // Roots that are not objects must pass without an exception, and a show with few sections must
  // not gain empty ones.
  for (const char* text : {"null", "[]", "7", R"({"cues": []})"}) {
    Json value = Json::parse(text);
    upgrade_ids_to_uuids(value);
    EXPECT_EQ(value, Json::parse(text));
  }
}

}  // namespace
}  // namespace file_struct::id_migration
