// The writers of the older records: every field in its order, absent values
// as null, enumerations by tag, the cue destination without one; and what is
// written reads back equal.
#include <gtest/gtest.h>

#include "file_struct/older/legacy/any_container.hpp"
#include "older_test_support.hpp"

namespace {

using namespace file_struct;
using Json = nlohmann::ordered_json;
using older::WidgetKind;

// Json here is ordered_json, which keeps keys in the order they were inserted, so the returned
// list shows the order in which the writer emitted them. With a container that sorts its keys, the
// order checks below would prove nothing about the writer.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Builds a widget with a fixed place and size, so that only the id, the kind and the timer differ
// between callers. The stopwatch callers pass a timer id, because that kind is written with
// content: widget(8, WidgetKind::stopwatch, 2) becomes {"stopwatch": {"timerId": 2}}.
v0_11_0::WidgetInstance widget(int32_t id, WidgetKind kind, std::optional<uint32_t> timer = std::nullopt) {
  v0_11_0::WidgetInstance instance;
  instance.id = id;
  instance.widget_type.kind = kind;
  // Tests whether a timer was given and not its number, so timer id 0 would still be stored.
  if (timer) instance.widget_type.stopwatch = v0_9_3::StopwatchData{*timer};
  instance.position = {HorizontalAnchor::left, VerticalAnchor::bottom, 12.5f, 7.0f};
  instance.size = {320.0f, 90.0f};
  return instance;
}

// The type of the argument chooses which kind of extension is held, and with it the tag that the
// writer puts around the content.
v0_10_2::CueExtensionData extension(auto record) { return v0_10_2::CueExtensionData{record}; }

// A show that uses every part of the 0.12.4 form.
v0_12_4::ShowFile full_show() {
  v0_12_4::ShowFile show;

  // Leaves the notes and the destination unset, so this cue shows how absent values are written.
  v0_12_0::CueState plain;
  plain.id = 1;
  plain.cue_number = "1";
  plain.cue_category = 3;
  plain.cue_position = {72.0f, 700.5f, 1};
  plain.cue_description = "House to half";

  v0_12_0::CueState busy;
  busy.id = 2;
  busy.cue_number = "2A";
  busy.cue_category = 3;
  busy.cue_notes = "Slow";
  busy.cue_destination = v0_12_0::PagePositionDestination{{100.0f, 200.0f, 2}, PagePoint{110.0f, 190.0f, 2}};
  // Neither 0.1f nor 0.2f is exact in binary, so the round trip through text succeeds only if the
  // written digits lead back to the very same float.
  busy.cue_position = {0.1f, 0.2f, 2};
  busy.cue_description = "Storm";
  // One extension of each kind, in the order the tags test expects. The display time of -250 needs
  // a signed field, and the clock value is too large for 32 bits.
  busy.cue_extensions["go"] = {extension(v0_8_3::FlagExtensionData{true, "look"}),
                               extension(v0_9_4::TimerExtensionData{TimerCommand::record, -250, 0}),
                               extension(v0_9_6::OscExtensionData{"/go", 1}),
                               extension(v0_10_2::ClockExtensionData{1700000000000})};
  // A name with no extensions must stay in the map and be written as an empty array, not dropped.
  busy.cue_extensions["empty"] = {};
  busy.ignored_warning_types = {WarningType::obscuredCue, WarningType::duplicateCueNumber};

  // Copies the first cue with its notes still absent, then changes the id, the number and the
  // destination.
  v0_12_0::CueState linked = plain;
  linked.id = 3;
  linked.cue_number = "3";
  // Refers to the first cue by its id, which gives the second form of destination beside the page
  // position above.
  linked.cue_destination = v0_12_0::CueIdDestination{1};
  // The tests below pick cues by index: 0 has no destination, 1 has a page position with a
  // highlight, 2 has a cue id.
  show.cues = {plain, busy, linked};

  v0_10_2::CueCategory category;
  // The same id is used as the category of the cues and as the key in the visibility map further
  // down.
  category.id = 3;
  category.full_name = "Lighting";
  category.short_hand = "LX";
  category.color = "#f5b342";
  category.settings.notes_hidden = true;
  category.default_cue_extensions = {"flag", "timer"};
  show.cue_categories = {category};
  show.default_username = "Alex";

  v0_12_4::UserSettings alex;
  alex.view_settings.current_window = WindowType::table;
  alex.view_settings.zoom_level = 1.75;
  alex.view_settings.table_view_options.column_widths = {{"notes", 240}};
  alex.view_settings.document_window_states[DocumentWindowType::OscLog] = {-5, 10, 640, 480, true};
  alex.view_settings.cue_category_visibility = {{3, CueCategoryVisibility::hidden}};
  alex.view_settings.show_view_mode = ShowViewMode::performanceMode;
  alex.performance_layout.widgets = {widget(7, WidgetKind::timerList), widget(8, WidgetKind::stopwatch, 2)};
  // A negative id checks that widget ids stay signed on the way out and back.
  alex.widgets_window_layout.widgets = {widget(-1, WidgetKind::collaborationUsers)};
  alex.pdf_export_settings.print_with_cues = PrintCueOptions::seperatePageEven;
  alex.csv_export_settings.format = CsvExportFormat::etcEos;
  alex.csv_export_settings.etc_eos.cue_list_number = "12";
  alex.disable_vertical_snapping = true;
  alex.performance_cue_follow_mode = PerformanceCueFollowMode::manualScrolling;
  alex.performance_cue_jump_position = 0.75;
  // The settings are moved into the map, so alex must not be used after this line.
  show.user_settings_by_username.emplace("Alex", std::move(alex));
  // Adds a user whose settings are all defaults, so the round trip covers an untouched record as
  // well as a filled one.
  show.user_settings_by_username.try_emplace("__default__");

  show.settings.cue_scale = 1.25;
  show.settings.cue_destination_scale = 0.5;
  show.settings.independant_numbers_for_cue_categories = true;
  // The second destination lacks both address and port, which must appear as null keys and read
  // back as absent.
  show.settings.network_destinations = {{1, "Console", "10.0.0.2", 8000}, {2, "Spare", std::nullopt, std::nullopt}};
  // Id 0 and a negative start are both legitimate here. The start of -60000 must keep its sign
  // through the round trip.
  show.settings.timers = {{0, "Show", "#7033FF", TimerDirection::countUp, 0, false},
                          {1, "Act 1", "#33AAFF", TimerDirection::countDown, -60000, true}};
  show.settings.disabled_warning_types = {WarningType::unassignedOscDestination};
  return show;
}

TEST(OlderWriters, A0_12_4ShowReadsBackEqualFromItsValueAndItsText) {
  const v0_12_4::ShowFile show = full_show();
  // Goes through the JSON tree alone. The second half of the test adds printing and parsing, so a
  // failure only there points to the text step.
  auto from_value = json_io::read_value<v0_12_4::ShowFile>(json_io::write_value(show));
  ASSERT_TRUE(from_value) << from_value.error().message;
  EXPECT_EQ(*from_value, show);
  auto from_text = json_io::read_text<v0_12_4::ShowFile>(json_io::write_text(show));
  ASSERT_TRUE(from_text) << from_text.error().text();
  EXPECT_EQ(*from_text, show);
}

TEST(OlderWriters, TheShowIsWrittenWithEveryKeyInItsOrder) {
  const Json value = json_io::write_value(full_show());
  EXPECT_EQ(keys_of(value), (std::vector<std::string>{"cues", "cueCategories", "defaultUsername",
                                                      "userSettingsByUsername", "settings"}));
  // This cue has neither notes nor destination, so the full key list also proves that absent
  // values keep their place.
  EXPECT_EQ(keys_of(value["cues"][0]),
            (std::vector<std::string>{"id", "cueNumber", "cueCategory", "cueNotes", "cueDestination", "cuePosition",
                                      "cueDescription", "cueExtensions", "ignoredWarningTypes"}));
  EXPECT_EQ(keys_of(value["cueCategories"][0]),
            (std::vector<std::string>{"id", "fullName", "shortHand", "color", "settings", "defaultCueExtensions"}));
  const Json& user = value["userSettingsByUsername"]["Alex"];
  EXPECT_EQ(keys_of(user),
            (std::vector<std::string>{"viewSettings", "performanceLayout", "widgetsWindowLayout", "pdfExportSettings",
                                      "csvExportSettings", "disableHorizontalSnapping", "disableVerticalSnapping",
                                      "performanceCueFollowMode", "performanceCueJumpPosition"}));
  EXPECT_EQ(keys_of(user["viewSettings"]),
            (std::vector<std::string>{"currentWindow", "zoomLevel", "tableViewOptions", "documentWindowStates",
                                      "cueCategoryVisibility", "showViewMode"}));
  EXPECT_EQ(keys_of(user["performanceLayout"]["widgets"][0]),
            (std::vector<std::string>{"id", "widgetType", "position", "size"}));
  EXPECT_EQ(keys_of(value["settings"]),
            (std::vector<std::string>{"cueScale", "cueDestinationScale", "independantNumbersForCueCategories",
                                      "networkDestinations", "timers", "disabledWarningTypes"}));
  EXPECT_EQ(keys_of(value["settings"]["timers"][1]),
            (std::vector<std::string>{"id", "name", "color", "direction", "startingAt", "allowNegative"}));
  EXPECT_EQ(keys_of(value["settings"]["networkDestinations"][0]),
            (std::vector<std::string>{"id", "name", "ipAddress", "port"}));
}

TEST(OlderWriters, AbsentValuesAreNullAndEnumerationsTheirTags) {
  const Json value = json_io::write_value(full_show());
  const Json& plain = value["cues"][0];
  // The contains check must come first: operator[] on a const Json requires the key to exist, and
  // && stops before it when the key is missing.
  EXPECT_TRUE(plain.contains("cueNotes") && plain["cueNotes"].is_null());
  EXPECT_TRUE(plain.contains("cueDestination") && plain["cueDestination"].is_null());
  EXPECT_EQ(value["cues"][2]["cueDestination"], Json::parse(R"({"cueId": 1})"));
  EXPECT_EQ(value["cues"][1]["cueDestination"]["highlightPosition"],
            Json::parse(R"({"x": 110.0, "y": 190.0, "page": 2})"));
  EXPECT_EQ(value["cues"][1]["cueExtensions"]["go"], Json::parse(R"([{"flag": {"flagged": true, "note": "look"}},
                            {"timer": {"command": "record", "displayTime": -250, "timerId": 0}},
                            {"osc": {"sendString": "/go", "networkDestinationId": 1}},
                            {"clock": {"displayTime": 1700000000000}}])"));
  EXPECT_EQ(value["cues"][1]["cueExtensions"]["empty"], Json::array());
  EXPECT_EQ(value["settings"]["networkDestinations"][1],
            Json::parse(R"({"id": 2, "name": "Spare", "ipAddress": null, "port": null})"));
  const Json& user = value["userSettingsByUsername"]["Alex"];
  // JSON object keys are strings, so the numeric category id 3 is written as "3".
  EXPECT_EQ(user["viewSettings"]["cueCategoryVisibility"], Json::parse(R"({"3": "hidden"})"));
  EXPECT_EQ(user["viewSettings"]["documentWindowStates"],
            Json::parse(R"({"OscLog": {"x": -5, "y": 10, "width": 640, "height": 480, "isOpen": true}})"));
  // A kind without content is a bare string, while one with content is an object whose single key
  // is the tag.
  EXPECT_EQ(user["performanceLayout"]["widgets"][0]["widgetType"], "timerList");
  EXPECT_EQ(user["performanceLayout"]["widgets"][1]["widgetType"], Json::parse(R"({"stopwatch": {"timerId": 2}})"));
  EXPECT_EQ(user["pdfExportSettings"]["printWithCues"], "seperatePageEven");

  // Written through CueDestination and not as the bare struct, so the check covers the choice of
  // form, which adds no tag of its own.
  v0_12_0::PagePositionDestination bare{{1.0f, 2.0f, 3}, std::nullopt};
  EXPECT_EQ(json_io::write_value(v0_12_0::CueDestination(bare)),
            Json::parse(R"({"pagePosition": {"x": 1.0, "y": 2.0, "page": 3}, "highlightPosition": null})"));
  EXPECT_EQ(json_io::write_value(v0_10_2::CueExtensionData{v0_9_6::OscExtensionData{"/x", std::nullopt}}),
            Json::parse(R"({"osc": {"sendString": "/x", "networkDestinationId": null}})"));
}

// The upgrade steps write these older records and read them as others.
TEST(OlderWriters, LayoutsOf0_10AndThe0_7_1OscExtension) {
  v0_10_0::PerformanceLayout layout = older::default_performance_layout<v0_10_0::WidgetType>();
  const Json written = json_io::write_value(layout);
  EXPECT_EQ(written["widgets"][0]["widgetType"], "goButtonPair");
  EXPECT_EQ(written["widgets"][1]["widgetType"], Json::parse(R"({"stopwatch": {"timerId": 0}})"));
  // Reads JSON written from the 0.10.0 layout as the 0.10.2 layout, the exchange that an upgrade
  // step relies on.
  auto as_0_10_2 = json_io::read_value<v0_10_2::PerformanceLayout>(written);
  ASSERT_TRUE(as_0_10_2);
  EXPECT_EQ(*as_0_10_2, layout);
  // The record is written by itself, so no "osc" tag surrounds it, and this form has no
  // networkDestinationId key.
  EXPECT_EQ(json_io::write_value(v0_7_1::OscExtensionData{"/cue/1"}), Json::parse(R"({"sendString": "/cue/1"})"));
}

// Every fixture container, written again, reads back equal with its own
// schema's records.
TEST(OlderWriters, EveryFixtureReadsBackEqualAfterWriting) {
  // Each row pairs a file stem with the schema used to read it. The schema is passed explicitly,
  // so a wrong pairing would read the fixture as another schema's records.
  const std::pair<const char*, FileSchemaVersion> fixtures[] = {
      {"v0_7_1", FileSchemaVersion::V0_7_1},   {"v0_7_5", FileSchemaVersion::V0_7_5},
      {"v0_8_3", FileSchemaVersion::V0_8_3},   {"v0_8_5", FileSchemaVersion::V0_8_5},
      {"v0_9_2", FileSchemaVersion::V0_9_2},   {"v0_9_3", FileSchemaVersion::V0_9_3},
      {"v0_9_4", FileSchemaVersion::V0_9_4},   {"v0_9_5", FileSchemaVersion::V0_9_5},
      {"v0_9_6", FileSchemaVersion::V0_9_6},   {"v0_10_0", FileSchemaVersion::V0_10_0},
      {"v0_10_2", FileSchemaVersion::V0_10_2}, {"v0_10_3", FileSchemaVersion::V0_10_3},
      {"v0_11_0", FileSchemaVersion::V0_11_0}, {"v0_12_0", FileSchemaVersion::V0_12_0},
      {"v0_12_1", FileSchemaVersion::V0_12_1}, {"v0_12_2", FileSchemaVersion::V0_12_2},
      {"v0_12_4", FileSchemaVersion::V0_12_4},
  };
  for (const auto& [stem, version] : fixtures) {
    SCOPED_TRACE(stem);
    auto read =
        older::read_older_container(version, older_test::parse(older_test::fixture_text(std::string(stem) + ".shw")));
    ASSERT_TRUE(read) << read.error().message;
    // The visitor is instantiated for each container type the result can hold. An ASSERT inside it
    // leaves only the lambda, so the loop goes on to the next fixture, whereas the ASSERT above
    // ends the whole test.
    std::visit(
        [&](const auto& container) {
          using Container = std::decay_t<decltype(container)>;
          // Container is the type that was just read, so the written value goes back into the same
          // schema's records.
          auto again = json_io::read_value<Container>(json_io::write_value(container));
          ASSERT_TRUE(again) << again.error().message;
          // Compares inside EXPECT_TRUE, so a mismatch reports a false condition under the
          // fixture's trace and does not print two whole containers.
          EXPECT_TRUE(*again == container);
        },
        *read);
  }
}

}  // namespace
