// What the older records read from values of the right shape: keys of other
// schemas ignored, array forms with their defaults, the two forms of a tag,
// the untagged cue destination, and the key-by-key user settings of 0.12.2
// and 0.12.4.
#include <gtest/gtest.h>

#include "file_struct/older/legacy/any_container.hpp"
#include "older_test_support.hpp"

namespace {

using namespace file_struct;
using older_test::failure;
using older_test::must_read;

// The smallest layout that reads: widgets is a required key, and an empty object in its place
// fails with a missing field, as a later test shows.
constexpr const char* kLayout = R"({"widgets": []})";

// Each text mixes the keys of two neighbouring versions and is read as both. Each read must take
// its own keys and pass over those of the other. must_read records a failure by itself when a read
// fails, so the expectations need only look at the values.
TEST(OlderReadingRules, KeysOfOtherSchemasAreIgnored) {
  // cueScale is a key of v0_7_1 that v0_8_3 no longer has. The first read must give 2 for it and
  // the second must ignore it. The address, the port and scrollOnGoNextCue are left out, which
  // both versions accept.
  const char* window = R"({"currentWindow": "pdf", "cueScale": 2, "zoomLevel": 1,
      "independantNumbersForCueCategories": true, "tableViewOptions": {"zoomLevel": 1},
      "performanceLayout": {"widgets": []}})";
  EXPECT_EQ(must_read<v0_7_1::WindowPersistentState>(window).cue_scale, 2.0);
  EXPECT_EQ(must_read<v0_8_3::WindowPersistentState>(window).zoom_level, 1.0);

  // Holds both scrollOnGoNextCue, which v0_9_3 reads, and performanceCueFollowMode, which replaces
  // it in v0_9_4.
  const char* settings = R"({"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": true,
      "scrollOnGoNextCue": true, "performanceCueFollowMode": "pageByPage", "timers": []})";
  EXPECT_TRUE(must_read<v0_9_3::ShowFileSettings>(settings).scroll_on_go_next_cue);
  EXPECT_EQ(must_read<v0_9_4::ShowFileSettings>(settings).performance_cue_follow_mode,
            PerformanceCueFollowMode::pageByPage);

  // Carries the visibility of category 1 in both forms: the id list of v0_10_2 and the map of
  // v0_11_0. The first piece is made a std::string because two plain character pointers cannot be
  // joined with +.
  const std::string user = std::string(R"({"currentWindow": "pdf", "zoomLevel": 1, "tableViewOptions": {"zoomLevel": 1},
      "performanceLayout": )") +
                           kLayout + R"(, "visibleCueCategoryIds": [1], "cueCategoryVisibility": {"1": "hidden"}})";
  // JSON object keys are text, so the key "1" has to be turned into the number 1 for this lookup
  // to succeed.
  EXPECT_TRUE(must_read<v0_11_0::UserSettings>(user).cue_category_visibility.contains(1));
  EXPECT_EQ(must_read<v0_10_2::UserSettings>(user).visible_cue_category_ids, std::vector<uint32_t>{1});

  // pagePosition belongs to v0_11_0 and cueDestination to v0_12_0, which has it in the same place
  // in its key list. cueNotes is absent, which both versions allow.
  const char* cue = R"({"id": 1, "cueNumber": "1", "cueCategory": 1, "pagePosition": {"x": 1, "y": 2, "page": 1},
      "cueDestination": {"cueId": 9}, "cuePosition": {"x": 0, "y": 0, "page": 1}, "cueDescription": ""})";
  EXPECT_EQ(must_read<v0_12_0::CueState>(cue).cue_destination, v0_12_0::CueDestination(v0_12_0::CueIdDestination{9}));
  // The extra parentheses keep the preprocessor from taking the commas inside the braces as
  // separators between macro arguments.
  EXPECT_EQ(must_read<v0_11_0::CueState>(cue).page_position, (PagePoint{1.0f, 2.0f, 1}));

  // visible is a key of v0_9_2 that v0_10_0 dropped. It is false here so that the older read shows
  // the value was taken from the text.
  const char* category = R"({"id": 1, "fullName": "Sound", "shortHand": "SX", "color": "#fff", "visible": false})";
  EXPECT_EQ(must_read<v0_10_0::CueCategory>(category).full_name, "Sound");
  EXPECT_FALSE(must_read<v0_9_2::CueCategory>(category).visible);

  // v0_12_1 reads the follow mode and jump position, while v0_12_2 has neither and reads
  // disabledWarningTypes instead.
  const char* show_settings = R"({"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": true,
      "performanceCueFollowMode": "pageByPage", "performanceCueJumpPosition": 0.25, "networkDestinations": [],
      "timers": [], "disabledWarningTypes": ["obscuredCue"]})";
  EXPECT_EQ(must_read<v0_12_1::ShowFileSettings>(show_settings).performance_cue_jump_position, 0.25);
  EXPECT_EQ(must_read<v0_12_2::ShowFileSettings>(show_settings).disabled_warning_types,
            std::vector{WarningType::obscuredCue});

  // The camelCase container does not know the snake_case keys, and back.
  EXPECT_EQ(failure<v0_7_1::EncodedShwFile>(R"({"showFile": {"cues": []}, "pdf": ""})"), "missing field `show_file`");
  // backendData is an unknown key for v0_7_5, which expects backend_data, so its content is passed
  // over and the member keeps its default. schema_version is absent as well and does not make the
  // read fail.
  const auto v075 = must_read<v0_7_5::EncodedShwFile>(
      R"({"show_file": {"cues": []}, "pdf": "", "backendData": {"networking": ["0.0.0.0:1", "Enabled"]},
          "app_version": ""})");
  EXPECT_EQ(v075.backend_data, BackendData{});
}

TEST(OlderReadingRules, AnUnknownKeyIsSkippedWhateverItHolds) {
  // The skipped value nests an array, an object, a null and mixed types, so skipping has to pass a
  // whole subtree and not just a single scalar.
  EXPECT_EQ(must_read<v0_9_3::StopwatchData>(R"({"timerId": 4, "extra": [{"x": [1, null, "y"]}]})"),
            v0_9_3::StopwatchData{4});
  // Keys match by exact case. TimerId is just another unknown key, so its 1 is dropped, and it
  // does not count as a duplicate of timerId.
  EXPECT_EQ(must_read<v0_9_3::StopwatchData>(R"({"TimerId": 1, "timerId": 4})"), v0_9_3::StopwatchData{4});
}

// An array gives the fields by position, in the order of the key lists. Fields at the end may be
// left out if they have defaults, while a null still takes up its place.
TEST(OlderReadingRules, ArrayFormsTakeTheDefaultsOfTheirLastFields) {
  // The inner array is the show: no cues, no categories, and null for the window. "pdf" fills the
  // second field, and the app and schema versions are left to their defaults.
  const auto v071 = must_read<v0_7_1::EncodedShwFile>(R"([[[], [], null], "pdf"])");
  EXPECT_EQ(v071.app_version, "");
  EXPECT_EQ(v071.schema_version, FileSchemaVersion::V0_13_0);
  // The fourth element is the settings record, itself in array form: cue scale 1 and destination
  // scale 2, with its other fields absent in this version.
  EXPECT_EQ(must_read<v0_8_3::ShowFile>("[[], [], null, [1, 2]]").window, std::nullopt);

  // Eight of nine fields are given, so only cueExtensions takes its default. The two nulls stand
  // for the notes and the page position; without them 3 and 4 would land in the wrong fields.
  const auto cue = must_read<v0_7_1::CueState>(R"([1, "1", 2, null, null, 3, 4, "Go"])");
  EXPECT_TRUE(cue.cue_extensions.empty());
  EXPECT_EQ(cue.cue_position, 3.0f);
  EXPECT_EQ(cue.page_number, 4u);

  // Four of six fields are given. [1.5] is the table options record with its zoom level, and [[]]
  // is a layout whose one field, the widget list, is empty. The widget window's layout and state
  // are then defaulted.
  const auto user = must_read<v0_9_6::UserSettings>(R"(["table", 2, [1.5], [[]]])");
  EXPECT_EQ(user.current_window, WindowType::table);
  EXPECT_EQ(user.table_view_options.zoom_level, 1.5);
  EXPECT_TRUE(user.widgets_window_layout.widgets.empty());
  EXPECT_EQ(user.widgets_window_state, std::nullopt);
  // With all six fields given, an explicit null for the window state reads the same as leaving it
  // out.
  EXPECT_EQ(must_read<v0_9_6::UserSettings>(R"(["table", 2, [1.5], [[]], [[]], null])").widgets_window_state,
            std::nullopt);

  // Four of eight fields are given, so the id list becomes empty and the view mode becomes
  // editMode.
  const auto user100 = must_read<v0_10_0::UserSettings>(R"(["pdf", 1, [1], [[]]])");
  EXPECT_TRUE(user100.visible_cue_category_ids.empty());
  EXPECT_EQ(user100.show_view_mode, ShowViewMode::editMode);

  // Position five is now cueDestination, and the cue position is a page point written as [x, y,
  // page]. With seven of nine fields given, the extensions and the ignored warnings are defaulted.
  const auto cue120 = must_read<v0_12_0::CueState>(R"([1, "1", 2, null, null, [0, 0, 1], "Go"])");
  EXPECT_TRUE(cue120.cue_extensions.empty());
  EXPECT_TRUE(cue120.ignored_warning_types.empty());

  // The null is the default user name and {} the settings by user. The last array gives five of
  // the six settings, so 1.5 is the destination scale and disabledWarningTypes is defaulted.
  const auto show = must_read<v0_12_2::ShowFile>("[[], [], null, {}, [1, 1.5, false, [], []]]");
  EXPECT_TRUE(show.user_settings_by_username.empty());
  EXPECT_EQ(show.settings.cue_destination_scale, 1.5);
  EXPECT_TRUE(show.settings.disabled_warning_types.empty());
}

// A tag can be written as plain text or as an object with the tag as its one key. The value under
// that key is the tag's data, or null if there is none.
TEST(OlderReadingRules, TagsAsTextOrAsOneKeyObjects) {
  EXPECT_EQ(must_read<v0_9_3::WidgetType>(R"({"goButton": null})"), must_read<v0_9_3::WidgetType>(R"("goButton")"));
  // In v0_7_1 a stopwatch needs no data: both written forms give the kind, and the data member
  // stays empty.
  EXPECT_EQ(must_read<v0_7_1::WidgetType>(R"({"stopwatch": null})").kind, older::WidgetKind::stopwatch);
  EXPECT_EQ(must_read<v0_7_1::WidgetType>(R"("stopwatch")").stopwatch, std::nullopt);
  // From an object with data, [2] is read as the array form of the stopwatch record, so 2 becomes
  // its timer id.
  const auto stopwatch = must_read<v0_11_0::WidgetType>(R"({"stopwatch": [2]})");
  EXPECT_EQ(stopwatch.kind, older::WidgetKind::stopwatch);
  EXPECT_EQ(stopwatch.stopwatch, v0_9_3::StopwatchData{2});
  EXPECT_EQ(
      must_read<v0_9_4::TimerDefinition>(R"({"id": 1, "name": "A", "color": "#fff", "direction": {"countDown": null}})")
          .direction,
      TimerDirection::countDown);
  // The object form of a tag also works inside the array form of a record, here as the first of
  // three fields.
  EXPECT_EQ(must_read<v0_12_0::PdfExportSettings>(R"([{"none": null}, true, false])").print_with_cues,
            v0_12_0::PrintCueOptions::none);
  const auto flag = must_read<v0_7_1::CueExtensionData>(R"({"flag": [true]})");
  // std::get throws if the variant holds another alternative, so this checks the choice made by
  // the tag as well as the data.
  EXPECT_EQ(std::get<v0_7_1::FlagExtensionData>(flag.extension), v0_7_1::FlagExtensionData{true});
  // Only the command is given; the display time stays empty and the timer id falls back to 0.
  const auto timer = must_read<v0_9_3::CueExtensionData>(R"({"timer": {"command": "start"}})");
  EXPECT_EQ(std::get<v0_9_3::TimerExtensionData>(timer.extension),
            (v0_9_3::TimerExtensionData{TimerCommand::start, std::nullopt, 0}));
}

// A destination carries no tag, so the reader tries the page position shape first and the cue id
// shape next, and keeps the first that reads. The order of the keys in the text plays no part.
TEST(OlderReadingRules, TheCueDestinationIsTheFirstShapeThatReads) {
  using v0_12_0::CueDestination;
  using v0_12_0::CueIdDestination;
  using v0_12_0::PagePositionDestination;
  EXPECT_EQ(must_read<CueDestination>(R"({"cueId": 4})"), CueDestination(CueIdDestination{4}));
  // Both shapes would read here. The page position wins although cueId comes first in the text.
  EXPECT_EQ(must_read<CueDestination>(R"({"cueId": 4, "pagePosition": {"x": 1, "y": 2, "page": 3}})"),
            CueDestination(PagePositionDestination{{1.0f, 2.0f, 3}, std::nullopt}));
  // A page position of 5 does not read, so the first shape is given up without an error and the
  // cue id is used.
  EXPECT_EQ(must_read<CueDestination>(R"({"pagePosition": 5, "cueId": 4})"), CueDestination(CueIdDestination{4}));
  EXPECT_EQ(must_read<CueDestination>(R"({"pagePosition": [1, 2, 3], "highlightPosition": null, "other": 1})"),
            CueDestination(PagePositionDestination{{1.0f, 2.0f, 3}, std::nullopt}));
  // A null destination means that there is none. It gives an empty optional and is not reported as
  // a value that matches neither shape.
  const char* cue = R"({"id": 1, "cueNumber": "1", "cueCategory": 1, "cueNotes": null, "cueDestination": null,
      "cuePosition": {"x": 0, "y": 0, "page": 1}, "cueDescription": ""})";
  const auto read = must_read<v0_12_0::CueState>(cue);
  EXPECT_EQ(read.cue_destination, std::nullopt);
  EXPECT_EQ(read.cue_notes, std::nullopt);
}

// Integers are accepted where a fractional number is expected, and the ends of the ranges and
// negative values come through unchanged.
TEST(OlderReadingRules, NumbersReadByTheirKind) {
  EXPECT_EQ(must_read<v0_7_1::CueState>(R"([1, "1", 2, null, null, 3, 4, ""])").cue_position, 3.0f);
  EXPECT_EQ(must_read<v0_8_3::ShowFileSettings>(R"({"cueScale": -2, "cueDestinationScale": 1.5})").cue_scale, -2.0);
  EXPECT_EQ(must_read<v0_9_6::NetworkDestination>(R"({"id": -1, "port": 65535})").port, 65535);
  // The position is signed and the size unsigned: 4294967295 is 2^32 - 1, the largest 32-bit
  // unsigned value, and must not wrap to -1.
  EXPECT_EQ(must_read<v0_9_6::WidgetsWindowState>(R"([-200, -1, 0, 4294967295])"),
            (v0_9_6::WidgetsWindowState{-200, -1, 0, 4294967295u}));
  EXPECT_EQ(must_read<v0_9_4::TimerExtensionData>(R"({"command": "pause", "displayTime": -1500})").display_time, -1500);
}

// The user settings of 0.12.2 and 0.12.4 look their keys up one by one.
std::string user_with(const std::string& members) { return "{" + members + "}"; }

TEST(OlderTolerantUserSettings, TheFlat0_12_1LayoutBecomesViewSettings) {
  // There is no viewSettings key, so the flat keys are gathered into view_settings. The single
  // widget window state becomes the Widgets entry of the window map.
  const auto user = must_read<v0_12_4::UserSettings>(user_with(
      R"("currentWindow": "table", "zoomLevel": 2, "widgetsWindowState": {"x": 10, "y": 20, "width": 300, "height": 200})"));
  EXPECT_EQ(user.view_settings.current_window, WindowType::table);
  EXPECT_EQ(user.view_settings.zoom_level, 2.0);
  // 10, 20, 300 and 200 carry over as x, y, width and height. The flat form has no open flag, so
  // the fifth member is false.
  EXPECT_EQ(
      user.view_settings.document_window_states,
      (std::map<DocumentWindowType, DocumentWindowState>{{DocumentWindowType::Widgets, {10, 20, 300, 200, false}}}));
  EXPECT_EQ(user.view_settings.table_view_options, TableViewOptions{});
  EXPECT_TRUE(user.view_settings.cue_category_visibility.empty());
  EXPECT_EQ(user.view_settings.show_view_mode, ShowViewMode::editMode);

  // Once viewSettings is present, the flat keys beside it are ignored: the window is the default
  // pdf and not "table", and the flat visibility entry is dropped. The two layouts are never
  // merged.
  const auto both = must_read<v0_12_2::UserSettings>(user_with(
      R"("viewSettings": {"zoomLevel": 3}, "currentWindow": "table", "cueCategoryVisibility": {"1": "hidden"})"));
  EXPECT_EQ(both.view_settings.zoom_level, 3.0);
  EXPECT_EQ(both.view_settings.current_window, WindowType::pdf);
  EXPECT_TRUE(both.view_settings.cue_category_visibility.empty());

  EXPECT_EQ(must_read<v0_12_4::UserSettings>(R"({"viewSettings": null})").view_settings,
            v0_12_2::default_view_settings());
  // Inside viewSettings the window map is used as written, including isOpen. The
  // widgetsWindowState text there does no harm, although it could not be read as a window.
  const auto kept = must_read<v0_12_4::UserSettings>(user_with(
      R"("viewSettings": {"documentWindowStates": {"Widgets": {"x": 1, "y": 2, "width": 3, "height": 4, "isOpen": true}},
          "widgetsWindowState": "not a window", "cueCategoryVisibility": {"7": "skipped"}})"));
  EXPECT_EQ(kept.view_settings.document_window_states.at(DocumentWindowType::Widgets),
            (DocumentWindowState{1, 2, 3, 4, true}));
  EXPECT_EQ(kept.view_settings.cue_category_visibility.at(7), CueCategoryVisibility::skipped);
}

// These keys fall back to a value when they hold something unusable, where a strict reader would
// fail.
TEST(OlderTolerantUserSettings, FallbacksInsteadOfFailures) {
  const auto user = must_read<v0_12_4::UserSettings>(user_with(
      R"("performanceCueJumpPosition": 5, "performanceCueFollowMode": "sideways", "disableVerticalSnapping": "yes",
         "disableHorizontalSnapping": true)"));
  // Numbers outside 0 to 1 are brought to the nearer end, so 5 gives 1 and -1, below, gives 0. The
  // text "1" is not converted to a number and gives 0.
  EXPECT_EQ(user.performance_cue_jump_position, 1.0);
  EXPECT_EQ(user.performance_cue_follow_mode, PerformanceCueFollowMode::alwaysFollow);
  EXPECT_FALSE(user.disable_vertical_snapping);
  EXPECT_TRUE(user.disable_horizontal_snapping);
  EXPECT_EQ(must_read<v0_12_4::UserSettings>(R"({"performanceCueJumpPosition": -1})").performance_cue_jump_position,
            0.0);
  EXPECT_EQ(must_read<v0_12_4::UserSettings>(R"({"performanceCueJumpPosition": "1"})").performance_cue_jump_position,
            0.0);
  // The lenient follow mode still accepts the one-key object form of a tag, so this is a real
  // value and not the fallback.
  EXPECT_EQ(must_read<v0_12_2::UserSettings>(R"({"performanceCueFollowMode": {"pageByPage": null}})")
                .performance_cue_follow_mode,
            PerformanceCueFollowMode::pageByPage);

  // Any value that is not an object reads as the defaults.
  v0_12_4::UserSettings expected;
  // The reader fills a missing performance layout from the default of v0_11_0, so expected needs
  // the same layout before it can be compared as a whole.
  expected.performance_layout = v0_11_0::default_performance_layout();
  for (const char* value : {"null", "7", R"("x")", "[1, 2]"}) {
    // Adds the current value to any failure message, since all four pass through the same lines.
    SCOPED_TRACE(value);
    // [1, 2] is in the list because these settings have no array form: the array gives the
    // defaults and is not read by position.
    const auto defaults = must_read<v0_12_4::UserSettings>(value);
    EXPECT_EQ(defaults, expected);
    EXPECT_TRUE(defaults.widgets_window_layout.widgets.empty());
    EXPECT_EQ(defaults.performance_layout, v0_11_0::default_performance_layout());
    EXPECT_EQ(defaults.pdf_export_settings.print_with_cues, PrintCueOptions::landscapePages);
  }
  // The default print option depends on the version: seperatePageOdd in v0_12_2 and landscapePages
  // in v0_12_4.
  EXPECT_EQ(must_read<v0_12_2::UserSettings>("{}").pdf_export_settings.print_with_cues,
            v0_12_0::PrintCueOptions::seperatePageOdd);
}

// The other side of the fallbacks: for these keys absence is fine, but a present value that does
// not read makes the whole user fail, with the message of the part.
TEST(OlderTolerantUserSettings, APresentPartThatDoesNotReadFailsTheUser) {
  EXPECT_EQ(failure<v0_12_4::UserSettings>(R"({"zoomLevel": "x"})"), R"(invalid type: string "x", expected f64)");
  EXPECT_EQ(failure<v0_12_4::UserSettings>(R"({"viewSettings": {"zoomLevel": "x"}})"),
            R"(invalid type: string "x", expected f64)");
  // An empty object is not treated as an absent layout, so the default layout does not step in.
  EXPECT_EQ(failure<v0_12_4::UserSettings>(R"({"performanceLayout": {}})"), "missing field `widgets`");
  // v0_12_2 still reads the print options of v0_12_0, where landscapePages is not a tag, even
  // though v0_12_4 uses it as its default.
  EXPECT_EQ(
      failure<v0_12_2::UserSettings>(
          R"({"pdfExportSettings": {"printWithCues": "landscapePages", "includeOnlyVisibleCues": true, "generateTitlePage": true}})"),
      "unknown variant `landscapePages`, expected one of `seperatePageOdd`, `pageLabelsOnly`, `seperatePageEven`, "
      "`none`");
  EXPECT_EQ(failure<v0_12_4::UserSettings>(R"({"cueCategoryVisibility": {"x": "hidden"}})"),
            "invalid value: expected key to be a number in quotes");
  EXPECT_EQ(failure<v0_12_4::UserSettings>(R"({"documentWindowStates": []})"),
            "invalid type: sequence, expected a map");
  // The visibility comes before the view mode, as in the current schema.
  EXPECT_EQ(failure<v0_12_4::UserSettings>(R"({"showViewMode": 1, "cueCategoryVisibility": {"-1": "hidden"}})"),
            "invalid value: integer `-1`, expected u32 at line 1 column 2");
  // With the visibility absent and a zoom level that reads, the view mode error is the one that
  // comes through.
  EXPECT_EQ(failure<v0_12_4::UserSettings>(R"({"showViewMode": 1, "zoomLevel": 1})"),
            "invalid type: integer `1`, expected string or map");
}

TEST(OlderTolerantUserSettings, CsvSettingsInTheFormOf0_12_0AreConverted) {
  // The old form has its two keys at the top of the settings. They move into the standard table,
  // which is also chosen as the format.
  const auto user = must_read<v0_12_4::UserSettings>(
      R"({"csvExportSettings": {"selectedColumns": ["notes"], "visibilityOption": "onlyVisibleCues"}})");
  EXPECT_EQ(user.csv_export_settings.format, CsvExportFormat::standardTable);
  EXPECT_EQ(user.csv_export_settings.standard_table.selected_columns, std::vector{CsvColumn::notes});
  EXPECT_EQ(user.csv_export_settings.standard_table.visibility_option, CsvVisbilityOption::onlyVisibleCues);
  // The single old visibility option is copied to this export as well, next to its default text
  // "1", so that both formats filter cues alike.
  EXPECT_EQ(user.csv_export_settings.etc_eos, (EtcEosCsvExportSettings{"1", CsvVisbilityOption::onlyVisibleCues}));
}

}  // namespace
