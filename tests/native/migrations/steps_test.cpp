// Single upgrade steps, down conversions and the repair levels, on the
// cases their rules single out.
#include "file_struct/migrations/upgrade/steps.hpp"

#include <gtest/gtest.h>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/migrations/down_conversions.hpp"
#include "file_struct/migrations/repair_levels.hpp"
#include "file_struct/migrations/steps_v0_11_0_to_v0_12_4.hpp"

namespace file_struct::migrations {
namespace {

// Feeds small shows to the conversions between neighbouring format versions and to the repair of
// older formats, then checks the fields each rule decides. Shows whose text form matters are read
// from JSON, and a read error is thrown so that the test fails at once with its message; the
// others are filled in as structs. The upgrade tests come first, then the way down from 0.12.4 to
// 0.12.0, then the repair at the 0.11.0 and 0.12.0 levels. Where a test spans several versions,
// the result of one step is the input of the next.
template <class T>
T read(const std::string& text) {
  auto value = json_io::read_text<T>(text);
  if (!value) throw std::runtime_error(value.error().text());
  return std::move(*value);
}

// A fragment without braces: callers put "{" before it and continue with a comma and their own
// keys. The std::string around the brace is needed because two character pointers cannot be added.
constexpr const char* kNoCues = R"("cues": [], "cueCategories": [])";

// Reads from the inside out: 0.8.3 to 0.8.5, 0.9.2, 0.9.3 and last 0.9.4. The follow mode can be
// checked only at the end of this chain, while the key it comes from is part of the 0.8.3 text.
v0_9_4::ShowFile to_v0_9_4(v0_8_3::ShowFile show) {
  return v0_9_3_to_v0_9_4::migrate_v0_9_3_to_v0_9_4(v0_9_2_to_v0_9_3::migrate_v0_9_2_to_v0_9_3(
      v0_8_5_to_v0_9_2::migrate_v0_8_5_to_v0_9_2(v0_8_3_to_v0_8_5::migrate_v0_8_3_to_v0_8_5(std::move(show)))));
}

TEST(UpgradeSteps, FollowModeComesFromScrollOnGoNextCue) {
  struct Case {
    const char* scroll;
    v0_9_4::PerformanceCueFollowMode mode;
  };
  // A missing key counts like true, so only an explicit false leads to manual scrolling. Each
  // fragment brings its own trailing comma, which keeps the JSON valid when the fragment is empty.
  const Case cases[] = {{"", v0_9_4::PerformanceCueFollowMode::alwaysFollow},
                        {R"("scrollOnGoNextCue": true,)", v0_9_4::PerformanceCueFollowMode::alwaysFollow},
                        {R"("scrollOnGoNextCue": false,)", v0_9_4::PerformanceCueFollowMode::manualScrolling}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll);
    const auto show =
        read<v0_8_3::ShowFile>(std::string("{") + kNoCues + R"(, "settings": {"cueScale": 1, "cueDestinationScale": 1},
      "window": {"currentWindow": "pdf", )" +
                               c.scroll + R"( "zoomLevel": 1, "independantNumbersForCueCategories": false,
                 "tableViewOptions": {"zoomLevel": 1}, "performanceLayout": {"widgets": []}}})");
    // The key sat in the window object, but the mode it decides is found in the show's settings.
    EXPECT_EQ(to_v0_9_4(show).settings.performance_cue_follow_mode, c.mode);
  }
  // Here the whole window object is missing, not just the key, and the result is still
  // alwaysFollow.
  EXPECT_EQ(to_v0_9_4(read<v0_8_3::ShowFile>(std::string("{") + kNoCues +
                                             R"(, "settings": {"cueScale": 1, "cueDestinationScale": 1}})"))
                .settings.performance_cue_follow_mode,
            v0_9_4::PerformanceCueFollowMode::alwaysFollow);
}

TEST(UpgradeSteps, TheOneDestinationTakesWhateverAddressAndPortThereWere) {
  struct Case {
    const char* keys;
    std::optional<std::string> address;
    std::optional<uint16_t> port;
  };
  // Port alone, address alone, and neither. Even with nothing to carry over, one destination is
  // expected, with id 1 and a fixed name.
  const Case cases[] = {{R"("destinationPort": 9000,)", std::nullopt, 9000},
                        {R"("destinationIpAddress": "10.0.0.9",)", "10.0.0.9", std::nullopt},
                        {"", std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto show = read<v0_9_5::ShowFile>(std::string("{") + kNoCues + R"(,
      "userSettings": {"currentWindow": "pdf", "zoomLevel": 1, "tableViewOptions": {"zoomLevel": 1}, "performanceLayout": {"widgets": []}},
      "settings": {"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": false,
                   "performanceCueFollowMode": "pageByPage", )" +
                                       c.keys + R"( "timers": []}})");
    const auto upgraded = v0_9_5_to_v0_9_6::migrate_v0_9_5_to_v0_9_6(std::move(show));
    // Has to be an ASSERT: the next line takes element 0, which must not happen on an empty list.
    ASSERT_EQ(upgraded.settings.network_destinations.size(), 1u);
    const v0_9_6::NetworkDestination& destination = upgraded.settings.network_destinations[0];
    EXPECT_EQ(destination.id, 1);
    EXPECT_EQ(destination.name, "Device 1");
    // A missing half stays empty instead of getting a default, so for the first case the address
    // is nullopt beside port 9000.
    EXPECT_EQ(destination.ip_address, c.address);
    EXPECT_EQ(destination.port, c.port);
  }
}

TEST(UpgradeSteps, WidgetKindsKeepTheirNamesAndStopwatchesShowTimerZero) {
  // In this version a widget type is a bare string. The stopwatch needs a timer after the upgrade,
  // the page button does not, so the pair covers both forms a type can take.
  const auto show = read<v0_9_2::ShowFile>(std::string("{") + kNoCues + R"(,
    "userSettings": {"currentWindow": "pdf", "zoomLevel": 1, "tableViewOptions": {"zoomLevel": 1}, "performanceLayout": {"widgets": [
      {"id": 4, "widgetType": "stopwatch", "position": ["left", "top", 0, 0], "size": [1, 1]},
      {"id": 5, "widgetType": "nextPageButton", "position": ["left", "top", 0, 0], "size": [1, 1]}]}},
    "settings": {"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": false, "scrollOnGoNextCue": true}})");
  const auto upgraded = v0_9_2_to_v0_9_3::migrate_v0_9_2_to_v0_9_3(show);
  const auto& widgets = upgraded.user_settings.performance_layout.widgets;
  ASSERT_EQ(widgets.size(), 2u);
  EXPECT_EQ(widgets[0].widget_type.kind, older::WidgetKind::stopwatch);
  EXPECT_EQ(widgets[0].widget_type.stopwatch, v0_9_3::StopwatchData{0});
  EXPECT_EQ(widgets[1].widget_type.kind, older::WidgetKind::nextPageButton);
  // Only a kind with data changes its written form; the button is still a plain string in the
  // JSON.
  EXPECT_EQ(json_io::write_value(widgets[1].widget_type), "nextPageButton");
  ASSERT_EQ(upgraded.settings.timers.size(), 1u);
  // The timer made by the upgrade has id 0, the same id the stopwatch was given above. Changing
  // one without the other would leave the stopwatch pointing at no timer.
  EXPECT_EQ(upgraded.settings.timers[0], (v0_9_3::TimerDefinition{0, "Show", "#7033FF"}));
}

TEST(UpgradeSteps, CategoryVisibilityFromVisibleFlagsToAMapPerUser) {
  // Follows one piece of information through two changes of form: flags true, false, true on
  // categories 1 to 3 become the id list 1, 3, and that becomes a map with an entry for each
  // category.
  auto show = read<v0_9_6::ShowFile>(R"({"cues": [], "cueCategories": [
      {"id": 1, "fullName": "A", "shortHand": "A", "color": "#000000", "visible": true},
      {"id": 2, "fullName": "B", "shortHand": "B", "color": "#000000", "visible": false},
      {"id": 3, "fullName": "C", "shortHand": "C", "color": "#000000", "visible": true}],
    "userSettings": {"currentWindow": "pdf", "zoomLevel": 1, "tableViewOptions": {"zoomLevel": 1}, "performanceLayout": {"widgets": []}},
    "settings": {"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": false,
                 "performanceCueFollowMode": "pageByPage", "networkDestinations": [], "timers": []}})");
  const auto v0_10 = v0_9_6_to_v0_10_0::migrate_v0_9_6_to_v0_10_0(std::move(show));
  // The single settings object of the older show is now the entry of the user "__default__".
  EXPECT_EQ(v0_10.user_settings_by_username.at("__default__").visible_cue_category_ids, (std::vector<uint32_t>{1, 3}));
  const auto v0_11 = v0_10_3_to_v0_11_0::migrate_v0_10_3_to_v0_11_0(
      v0_10_2_to_v0_10_3::migrate_v0_10_2_to_v0_10_3(v0_10_0_to_v0_10_2::migrate_v0_10_0_to_v0_10_2(v0_10)));
  using V = v0_11_0::CueCategoryVisibility;
  // Category 2 is absent from the id list, so its hidden entry can come only from comparing the
  // list with the show's categories.
  EXPECT_EQ(v0_11.user_settings_by_username.at("__default__").cue_category_visibility,
            (v0_11_0::CueCategoryVisibilityMap{{1, V::visible}, {2, V::hidden}, {3, V::visible}}));
}

TEST(UpgradeSteps, VisibleIdsOfNoCategoryAreDroppedAndOmittedCategoriesHidden) {
  // The categories are passed beside the user because the user's list holds just the visible ids
  // and cannot tell which others exist.
  const std::vector<v0_10_2::CueCategory> categories{{7, "", "", "", {}, {}}, {8, "", "", "", {}, {}}};
  using V = v0_11_0::CueCategoryVisibility;
  struct Case {
    std::vector<uint32_t> visible;
    v0_11_0::CueCategoryVisibilityMap expected;
  };
  // The map follows the categories, not the list: with 8 and 99 visible, 8 is visible, 7 is hidden
  // as it was not listed, and 99 gets no entry. An empty list, or one with no matching id, hides
  // both categories; it does not mean that all are shown.
  const Case cases[] = {{{8, 99}, {{7, V::hidden}, {8, V::visible}}},
                        {{}, {{7, V::hidden}, {8, V::hidden}}},
                        {{1, 2, 3, 4}, {{7, V::hidden}, {8, V::hidden}}}};
  for (const Case& c : cases) {
    v0_10_2::UserSettings user;
    user.visible_cue_category_ids = c.visible;
    EXPECT_EQ(v0_10_3_to_v0_11_0::migrate_user_settings(user, categories).cue_category_visibility, c.expected);
  }
}

TEST(UpgradeSteps, PagePositionsBecomeAPageDestination) {
  const v0_7_1::PagePoint a{1, 2, 3}, b{4, 5, 6};
  struct Case {
    std::optional<v0_7_1::PagePoint> first, second;
    std::optional<v0_12_0::CueDestination> destination;
  };
  // The first point decides. With it a destination is made, whether or not there is a second; a
  // second point alone gives no destination, so b is dropped in the third case.
  const Case cases[] = {{a, b, v0_12_0::PagePositionDestination{a, b}},
                        {a, std::nullopt, v0_12_0::PagePositionDestination{a, std::nullopt}},
                        {std::nullopt, b, std::nullopt},
                        {std::nullopt, std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    v0_11_0::CueState cue;
    cue.page_position = c.first;
    cue.page_position2 = c.second;
    const auto upgraded = v0_11_0_to_v0_12_0::migrate_cue(cue);
    EXPECT_EQ(upgraded.cue_destination, c.destination);
    // The older cue has no counterpart to this list, and the upgrade must leave it empty even when
    // a page point is lost.
    EXPECT_TRUE(upgraded.ignored_warning_types.empty());
  }
}

TEST(UpgradeSteps, CsvAndFollowSettingsOfThe0_12Steps) {
  v0_12_0::UserSettings user;
  // The older settings have one column list and one visibility option for a single kind of export.
  // The upgrade has to spread them over two formats: the columns go to the standard table, the
  // option goes to both.
  user.csv_export_settings = {{CsvColumn::notes}, CsvVisbilityOption::onlyVisibleCues};
  const auto csv = v0_12_0_to_v0_12_1::migrate_user_settings(user).csv_export_settings;
  EXPECT_EQ(csv.format, CsvExportFormat::standardTable);
  EXPECT_EQ(csv.standard_table.selected_columns, std::vector<CsvColumn>{CsvColumn::notes});
  EXPECT_EQ(csv.standard_table.visibility_option, CsvVisbilityOption::onlyVisibleCues);
  EXPECT_EQ(csv.etc_eos.visibility_option, CsvVisbilityOption::onlyVisibleCues);
  EXPECT_EQ(csv.etc_eos.cue_list_number, "1");

  v0_12_1::ShowFile show;
  // Both show-wide values are chosen to differ from what the users are expected to have,
  // alwaysFollow and 0.0. The loop below thus proves that the upgrade resets them and does not
  // copy them to the users.
  show.settings.performance_cue_follow_mode = v0_9_4::PerformanceCueFollowMode::manualScrolling;
  show.settings.performance_cue_jump_position = 0.5;
  // One user without a stored widgets window and one with, since the upgrade must not invent a
  // window for the first.
  show.user_settings_by_username["without"] = {};
  show.user_settings_by_username["with"] = {};
  show.user_settings_by_username["with"].widgets_window_state = v0_9_6::WidgetsWindowState{-5, 6, 70, 80};
  const auto upgraded = v0_12_1_to_v0_12_2::migrate_v0_12_1_to_v0_12_2(std::move(show));
  for (const auto& [name, settings] : upgraded.user_settings_by_username) {
    EXPECT_EQ(settings.performance_cue_follow_mode, v0_9_4::PerformanceCueFollowMode::alwaysFollow) << name;
    EXPECT_EQ(settings.performance_cue_jump_position, 0.0) << name;
  }
  EXPECT_TRUE(upgraded.user_settings_by_username.at("without").view_settings.document_window_states.empty());
  // The four numbers are taken over as they are, including the negative one, and the added last
  // member is false: the window is remembered as not open.
  EXPECT_EQ(upgraded.user_settings_by_username.at("with").view_settings.document_window_states,
            (std::map<DocumentWindowType, DocumentWindowState>{{DocumentWindowType::Widgets, {-5, 6, 70, 80, false}}}));
}

TEST(UpgradeSteps, EachExtensionNameGetsAListOfOne) {
  auto show =
      read<v0_10_2::ShowFile>(R"({"cues": [{"id": 1, "cueNumber": "1", "cueCategory": 1, "cuePosition": [0, 0, 1],
      "cueDescription": "", "cueExtensions": {"a": {"flag": {"flagged": true, "note": null}}, "b": {"clock": {"displayTime": 5}}}}],
    "settings": {"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": false,
                 "performanceCueFollowMode": "pageByPage", "networkDestinations": [], "timers": []}})");
  const auto upgraded = v0_10_2_to_v0_10_3::migrate_v0_10_2_to_v0_10_3(std::move(show));
  const auto& extensions = upgraded.cues.at(0).cue_extensions;
  ASSERT_EQ(extensions.size(), 2u);
  EXPECT_EQ(extensions.at("a").size(), 1u);
  // Compares the written text, so an extra or renamed key inside the wrapped extension would show
  // up too.
  EXPECT_EQ(json_io::write_value(extensions.at("b")).dump(), R"([{"clock":{"displayTime":5}}])");
}

TEST(DownConversions, WhatEachLowerLevelCannotHold) {
  // Each value set here has no exact place in some lower version. The three conversions run one
  // after the other, so a loss at one level is carried into those below.
  v0_12_4::ShowFile show;
  v0_12_4::UserSettings user;
  user.pdf_export_settings.print_with_cues = v0_12_4::PrintCueOptions::landscapePages;
  user.view_settings.document_window_states[DocumentWindowType::OscLog] = {1, 2, 3, 4, true};
  user.csv_export_settings.format = CsvExportFormat::etcEos;
  user.csv_export_settings.standard_table.selected_columns = {CsvColumn::notes};
  user.csv_export_settings.etc_eos.visibility_option = CsvVisbilityOption::onlyVisibleCues;
  user.performance_cue_follow_mode = v0_9_4::PerformanceCueFollowMode::pageByPage;
  user.performance_cue_jump_position = 0.75;
  show.user_settings_by_username["u"] = user;

  const auto v0_12_2 = down::to_v0_12_2(show);
  // The lower version gets another print option in place of landscapePages, which the user had
  // chosen.
  EXPECT_EQ(v0_12_2.user_settings_by_username.at("u").pdf_export_settings.print_with_cues,
            v0_12_0::PrintCueOptions::seperatePageOdd);
  const auto v0_12_1 = down::to_v0_12_1(v0_12_2);
  // A single window state is left at this level, and it stands for the widgets window. The user
  // has a state only for OscLog, so it stays empty instead of taking that one.
  EXPECT_EQ(v0_12_1.user_settings_by_username.at("u").widgets_window_state, std::nullopt);
  // Follow mode and jump position belong to the show again here. The user's pageByPage and 0.75
  // are not lifted to it, since users could disagree.
  EXPECT_EQ(v0_12_1.settings.performance_cue_follow_mode, v0_9_4::PerformanceCueFollowMode::alwaysFollow);
  EXPECT_EQ(v0_12_1.settings.performance_cue_jump_position, 0.0);
  const auto v0_12_0 = down::to_v0_12_0(v0_12_1);
  // The format was etcEos, so the option set on that side is expected. The column chosen for the
  // standard table is not used; the full column list takes its place.
  EXPECT_EQ(v0_12_0.user_settings_by_username.at("u").csv_export_settings,
            (v0_12_0::CsvExportSettings{all_csv_columns(), CsvVisbilityOption::onlyVisibleCues}));
}

TEST(RepairLevels, The0_11_0LevelRepairsCategoriesTimersDestinationsAndStopwatches) {
  // In this show the id 9 matches nothing wherever it appears, while timer 1, destination 1 and
  // categories 2 and 3 exist. Each dangling reference has a sound or empty one beside it that must
  // stay as it is.
  auto show = read<v0_11_0::ShowFile>(R"({"cues": [
      {"id": 1, "cueNumber": "1", "cueCategory": 9, "cuePosition": [0, 0, 1], "cueDescription": "", "cueExtensions": {
        "t": [{"timer": {"command": "start", "timerId": 9}}, {"timer": {"command": "start", "timerId": 1}}],
        "o": [{"osc": {"sendString": "/a", "networkDestinationId": 9}}, {"osc": {"sendString": "/b", "networkDestinationId": null}}]}}],
    "cueCategories": [{"id": 2, "fullName": "", "shortHand": "", "color": ""}, {"id": 3, "fullName": "", "shortHand": "", "color": ""}],
    "userSettingsByUsername": {"u": {"currentWindow": "pdf", "zoomLevel": 1, "tableViewOptions": {"zoomLevel": 1},
      "performanceLayout": {"widgets": [{"id": 1, "widgetType": {"stopwatch": {"timerId": 9}}, "position": ["left", "top", 0, 0], "size": [0, 0]},
                                        {"id": 2, "widgetType": {"stopwatch": {"timerId": 1}}, "position": ["left", "top", 0, 0], "size": [0, 0]}]},
      "cueCategoryVisibility": {"3": "skipped", "9": "hidden"}}},
    "settings": {"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": false,
                 "performanceCueFollowMode": "pageByPage", "networkDestinations": [{"id": 1}], "timers": [{"id": 1, "name": "", "color": ""}]}})");
  repair::sanitize_references(show);
  const v0_11_0::CueState& cue = show.cues.at(0);
  // The first category in the list replaces the unknown one.
  EXPECT_EQ(cue.cue_category, 2u);
  // Timer 9 becomes 0 although the show lists only timer 1, and destination 9 becomes null
  // although destination 1 exists. The comparison is on text, so order counts: "o" comes before
  // "t", unlike in the input, and unset display times are written as null.
  EXPECT_EQ(
      json_io::write_value(cue.cue_extensions).dump(),
      R"({"o":[{"osc":{"sendString":"/a","networkDestinationId":null}},{"osc":{"sendString":"/b","networkDestinationId":null}}],)"
      R"("t":[{"timer":{"command":"start","displayTime":null,"timerId":0}},{"timer":{"command":"start","displayTime":null,"timerId":1}}]})");
  const auto& user = show.user_settings_by_username.at("u");
  EXPECT_EQ(user.performance_layout.widgets[0].widget_type.stopwatch, v0_9_3::StopwatchData{0});
  EXPECT_EQ(user.performance_layout.widgets[1].widget_type.stopwatch, v0_9_3::StopwatchData{1});
  using V = v0_11_0::CueCategoryVisibility;
  // Category 2 had no entry and becomes visible, 3 keeps skipped, and 9 is dropped.
  EXPECT_EQ(user.cue_category_visibility, (v0_11_0::CueCategoryVisibilityMap{{2, V::visible}, {3, V::skipped}}));

  // Without categories a cue keeps its category and no visibility remains.
  show.cue_categories.clear();
  // The first repair changed this to 2, so the unknown id is put back before the second run. With
  // no category to fall back on it has to stay; in a current show the cue gets a new id instead.
  show.cues[0].cue_category = 9;
  repair::sanitize_references(show);
  EXPECT_EQ(show.cues[0].cue_category, 9u);
  EXPECT_TRUE(show.user_settings_by_username.at("u").cue_category_visibility.empty());
}

TEST(RepairLevels, The0_12_0LevelKeepsLinksOnlyToOtherExistingCues) {
  v0_12_0::ShowFile show;
  // The ids run from 1 to 4, so a link to 7 has no target.
  for (uint32_t id : {1u, 2u, 3u, 4u}) {
    v0_12_0::CueState cue;
    cue.id = id;
    show.cues.push_back(cue);
  }
  const v0_12_0::PagePositionDestination page{{1, 2, 3}, v0_7_1::PagePoint{4, 5, 6}};
  // One cue per outcome: cue 1 links to the existing cue 2 and keeps it, cue 2 links to itself and
  // loses it, cue 3 links to the absent 7 and loses it, and cue 4 has a page destination, which
  // names no cue and is left alone.
  show.cues[0].cue_destination = v0_12_0::CueIdDestination{2};
  show.cues[1].cue_destination = v0_12_0::CueIdDestination{2};
  show.cues[2].cue_destination = v0_12_0::CueIdDestination{7};
  show.cues[3].cue_destination = page;
  repair::sanitize_references(show);
  EXPECT_EQ(show.cues[0].cue_destination, (v0_12_0::CueDestination{v0_12_0::CueIdDestination{2}}));
  EXPECT_EQ(show.cues[1].cue_destination, std::nullopt);
  EXPECT_EQ(show.cues[2].cue_destination, std::nullopt);
  EXPECT_EQ(show.cues[3].cue_destination, (v0_12_0::CueDestination{page}));
}

}  // namespace
}  // namespace file_struct::migrations
