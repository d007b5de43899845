// The records' defaults, written forms, round trips and equality.
#include <gtest/gtest.h>

#include "file_struct/container.hpp"
#include "file_struct/json_io/json_io.hpp"

namespace file_struct {
namespace {

// Tests pin the records' default values, their exact JSON text and key order, and how reading
// fills in absent keys. Most round trips go through read_back, which sends a value out and back
// twice, once as JSON text and once as a JSON value, and expects both results to agree. It returns
// only the text result, so the caller's comparison with the original completes the check for both
// routes. Hand-written JSON covers the cases the writer never produces, such as shortened objects
// and reordered keys.
template <class T>
T read_back(const T& value) {
  auto text_read = json_io::read_text<T>(json_io::write_text(value));
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // successful result.
  EXPECT_TRUE(text_read) << text_read.error().text();
  auto value_read = json_io::read_value<T>(json_io::write_value(value));
  EXPECT_TRUE(value_read) << value_read.error().text();
  EXPECT_EQ(*text_read, *value_read);
  return *text_read;
}

// Settings object shared by the hand-written shows. Its last brace closes only the settings, so
// each user appends another to close the show. The scales are the integer 1, whereas the writer
// emits 1.0, so reading has to accept whole numbers too.
const std::string kSettings =
    R"({"cueScale":1,"cueDestinationScale":1,"independantNumbersForCueCategories":true,"networkDestinations":[],"timers":[]})";

TEST(NewShow, HasTheBuiltInRecordsAndReadsBackEqual) {
  const ShowFile show;
  const auto value = json_io::write_value(show);
  std::vector<std::string> keys;
  // The expected list is not alphabetical ("cues" comes before "cueCategories"), so this passes
  // only while the JSON value keeps its keys in the order they were written.
  for (const auto& [key, _] : value.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"cues", "cueCategories", "defaultUsername", "userSettingsByUsername",
                                             "settings"}));
  EXPECT_EQ(value["cues"].dump(), "[]");
  EXPECT_TRUE(value["defaultUsername"].is_null());
  // Has to stop the test on a mismatch, because the next check indexes element 3.
  ASSERT_EQ(value["cueCategories"].size(), 4u);
  EXPECT_EQ(value["cueCategories"][3]["id"], "00000000-0000-4000-8000-000000000104");
  ASSERT_EQ(value["userSettingsByUsername"].size(), 1u);
  const auto& visibility = value["userSettingsByUsername"]["__default__"]["viewSettings"]["cueCategoryVisibility"];
  EXPECT_EQ(visibility.dump(),
            R"({"00000000-0000-4000-8000-000000000101":"visible","00000000-0000-4000-8000-000000000102":"visible",)"
            R"("00000000-0000-4000-8000-000000000103":"visible","00000000-0000-4000-8000-000000000104":"visible"})");
  EXPECT_EQ(read_back(show), show);
}

// An absent key does not bring back what a new show holds: categories become empty instead of the
// four built-in ones, and the "__default__" user has no category visibility entries instead of
// four visible ones.
TEST(NewShow, DiffersFromAShowReadWithoutOptionalKeys) {
  auto read = json_io::read_text<ShowFile>(R"({"cues":[],"settings":)" + kSettings + "}");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->cue_categories.empty());
  EXPECT_FALSE(read->default_username);
  ASSERT_EQ(read->user_settings_by_username.size(), 1u);
  EXPECT_EQ(read->user_settings_by_username.at("__default__"), UserSettings{});
  EXPECT_TRUE(read->user_settings_by_username.at("__default__").view_settings.cue_category_visibility.empty());
  // A user map that is present but empty stays empty. The "__default__" entry is supplied only
  // when the key itself is absent.
  auto empty_users = json_io::read_text<ShowFile>(R"({"cues":[],"userSettingsByUsername":{},"settings":)" + kSettings + "}");
  ASSERT_TRUE(empty_users);
  EXPECT_TRUE(empty_users->user_settings_by_username.empty());
}

TEST(BuiltInCategories, AreWrittenInTheirOrderWithTheirIds) {
  const auto categories = get_default_cue_categories();
  EXPECT_EQ(categories, get_default_cue_categories());
  EXPECT_EQ(json_io::write_text(categories[0]),
            R"({"id":"00000000-0000-4000-8000-000000000101","fullName":"Lighting","shortHand":"LX","color":"#f5b342",)"
            R"("settings":{"arrowsHidden":false,"hidePageLabel":false,"notesHidden":false,"pageLabelNumber":true,)"
            R"("pageLabelCategory":true},"defaultCueExtensions":["flag"]})");
  EXPECT_EQ(read_back(categories), categories);
  const auto visible = all_visible(categories);
  EXPECT_EQ(visible.size(), 4u);
  for (const auto& [id, visibility] : visible) EXPECT_EQ(visibility, CueCategoryVisibility::visible);
}

TEST(Equality, ListsCompareInOrder) {
  CueCategory a = get_default_cue_categories()[0];
  a.default_cue_extensions = {"flag", "timer"};
  CueCategory b = a;
  b.default_cue_extensions = {"timer", "flag"};
  EXPECT_NE(a, b);

  ShowFileSettings s1, s2;
  // Same two warning types in both objects, only in opposite order, so a comparison that ignored
  // order would fail here.
  s1.disabled_warning_types = {WarningType::obscuredCue, WarningType::duplicateCueNumber};
  s2.disabled_warning_types = {WarningType::duplicateCueNumber, WarningType::obscuredCue};
  EXPECT_NE(s1, s2);

  PerformanceLayout layout;
  PerformanceLayout swapped = layout;
  std::swap(swapped.widgets[0], swapped.widgets[1]);
  EXPECT_NE(layout, swapped);
  PerformanceLayout other_timer = layout;
  // std::get throws if this widget holds another alternative, so the line depends on the stopwatch
  // being second in the default layout. The change counts as a difference because the default
  // timer id is not the default-constructed TimerId.
  std::get<StopwatchData>(other_timer.widgets[1].widget_type).timer_id = TimerId{};
  EXPECT_NE(layout, other_timer);
}

TEST(Equality, MapsCompareRegardlessOfWrittenOrder) {
  // Both texts hold users x and y with the same flags and differ only in which user comes first.
  auto a = json_io::read_text<UserSettingsByUsername>(
      R"({"x":{"disableHorizontalSnapping":true,"disableVerticalSnapping":false},"y":{"disableHorizontalSnapping":false,"disableVerticalSnapping":false}})");
  auto b = json_io::read_text<UserSettingsByUsername>(
      R"({"y":{"disableHorizontalSnapping":false,"disableVerticalSnapping":false},"x":{"disableHorizontalSnapping":true,"disableVerticalSnapping":false}})");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
}

TEST(Cues, ExtensionsKeepTheirOrderAndKinds) {
  CueState cue;
  cue.id = CueId::from_literal("00000000-0000-4000-8000-00000000aaaa");
  cue.cue_number = "12A";
  cue.cue_category = fixed_ids::sound;
  cue.cue_notes = "notes \"quoted\"\n";
  // 0.1f has no exact binary form, so it shows whether the text and value routes both return the
  // identical float.
  cue.cue_destination = PagePositionDestination{PagePoint{0.1f, 200.5f, 2}, PagePoint{3, 4, 2}};
  cue.cue_position = PagePoint{12.25f, -1e-3f, 1};
  // Covers optional fields both set and unset, and a default-constructed timer id. The clock's
  // 1700000000000 is far above 4294967295, the largest unsigned 32-bit number, so narrowing it on
  // the way would break the round trip.
  cue.cue_extensions = {FlagExtensionData{true, std::nullopt},
                        TimerExtensionData{TimerCommand::pause, 1500, fixed_ids::default_timer},
                        TimerExtensionData{TimerCommand::start, std::nullopt, TimerId{}},
                        ClockExtensionData{1700000000000}};
  cue.ignored_warning_types = {WarningType::obscuredCue, WarningType::obscuredCue};
  cue.cue_destination_shape = CueDestinationShape::circle;
  cue.cue_destination_strikethrough = true;
  EXPECT_EQ(read_back(cue), cue);
  CueState reordered = cue;
  std::swap(reordered.cue_extensions[0], reordered.cue_extensions[3]);
  EXPECT_NE(reordered, cue);
  // Keep this after the comparison with reordered. Made between the copy and that check, it would
  // leave the two cues with different destinations, and EXPECT_NE would pass even if extension
  // order were ignored.
  cue.cue_destination = CueIdDestination{cue.id};
  EXPECT_EQ(read_back(cue), cue);
}

TEST(Cues, ExtensionsAreWrittenAsOneKeyObjects) {
  // The empty braces leave the optional display time unset, and it is written as null instead of
  // being dropped.
  EXPECT_EQ(json_io::write_text(CueExtensionData{TimerExtensionData{TimerCommand::start, {}, fixed_ids::default_timer}}),
            R"({"timer":{"command":"start","displayTime":null,"timerId":"00000000-0000-4000-8000-000000000001"}})");
  EXPECT_EQ(json_io::write_text(CueExtensionData{FlagExtensionData{true, {}}}), R"({"flag":{"flagged":true,"note":null}})");
}

TEST(Coordinates, AreShortestInTextAndWidenedInValues) {
  const WidgetPosition position{HorizontalAnchor::left, VerticalAnchor::top, 0.1f, 330};
  EXPECT_EQ(json_io::write_text(position), R"({"horizontalAnchor":"left","verticalAnchor":"top","x":0.1,"y":330.0})");
  // Widening the float 0.1f to double exposes its stored value, 0.10000000149011612, while the
  // text form prints the shortest digits, 0.1. Narrowing that double again yields the same float,
  // so neither route loses anything.
  EXPECT_EQ(json_io::write_value(position)["x"].get<double>(), 0.10000000149011612);
  auto back = json_io::read_value<WidgetPosition>(json_io::write_value(position));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->x, 0.1f);
}

TEST(DefaultLayout, IsWrittenAsTheTwoFixedWidgets) {
  EXPECT_EQ(json_io::write_text(PerformanceLayout{}),
            R"({"widgets":[{"id":"00000000-0000-4000-8000-000000000201","widgetType":"goButtonPair",)"
            R"("position":{"horizontalAnchor":"right","verticalAnchor":"bottom","x":330.0,"y":280.0},)"
            R"("size":{"width":300.0,"height":200.0}},{"id":"00000000-0000-4000-8000-000000000202",)"
            R"("widgetType":{"stopwatch":{"timerId":"00000000-0000-4000-8000-000000000001"}},)"
            R"("position":{"horizontalAnchor":"right","verticalAnchor":"top","x":250.0,"y":50.0},)"
            R"("size":{"width":0.0,"height":0.0}}]})");
  EXPECT_EQ(read_back(PerformanceLayout{}), PerformanceLayout{});
  EXPECT_EQ(json_io::write_text(PerformanceLayout::empty()), R"({"widgets":[]})");
  // These widget kinds are written as a bare string, unlike the stopwatch, which becomes an object
  // because it carries a timer id.
  for (const std::string tag : {"goButton", "timerList", "collaborationUsers", "digitalClock"}) {
    auto type = json_io::read_text<WidgetType>("\"" + tag + "\"");
    ASSERT_TRUE(type) << tag;
    EXPECT_EQ(json_io::write_text(*type), "\"" + tag + "\"");
  }
}

TEST(UserSettingsDefaults, DifferBetweenANewUserAndAStoredOne) {
  const std::string written = json_io::write_text(UserSettings{});
  // Compares everything from this key to the end of the text, so key order and the closing brace
  // count as well. If the key were missing, find would return npos and substr would throw.
  EXPECT_EQ(written.substr(written.find("\"pdfExportSettings\"")),
            R"("pdfExportSettings":{"printWithCues":"landscapePages","includeOnlyVisibleCues":true,"generateTitlePage":true},)"
            R"("csvExportSettings":{"format":"standardTable","standardTable":{"selectedColumns":["cueNumber","category",)"
            R"("notes","description","pageNumber"],"visibilityOption":"allCues"},"etcEos":{"cueListNumber":"1",)"
            R"("visibilityOption":"allCues"}},"disableHorizontalSnapping":false,"disableVerticalSnapping":false,)"
            R"("performanceCueFollowMode":"alwaysFollow","performanceCueJumpPosition":0.0,"activeSettingsSection":null})");
  EXPECT_EQ(read_back(UserSettings{}), UserSettings{});
  // With only the two snapping flags given, the performance layout falls back to its two default
  // widgets, but the widgets window layout falls back to an empty list.
  auto stored = json_io::read_text<UserSettings>(R"({"disableHorizontalSnapping":false,"disableVerticalSnapping":false})");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->performance_layout, PerformanceLayout{});
  EXPECT_TRUE(stored->widgets_window_layout.widgets.empty());
  EXPECT_EQ(stored->performance_cue_follow_mode, PerformanceCueFollowMode::alwaysFollow);
}

TEST(ShowSettingsDefaults, HaveTheBuiltInTimerAndDestination) {
  const ShowFileSettings settings;
  const std::string written = json_io::write_text(settings);
  const std::string head = R"({"cueScale":1.0,"cueDestinationScale":1.0,"independantNumbersForCueCategories":true)";
  EXPECT_EQ(written.substr(0, head.size()), head);
  const auto back = read_back(settings);
  EXPECT_EQ(back, settings);
  // The default layout's stopwatch refers to this same timer id, so the two have to change
  // together.
  EXPECT_EQ(back.timers.at(0).id.to_string(), "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(back.timers.at(0).color, "#7033FF");
  EXPECT_EQ(back.network_destinations.at(0).id.to_string(), "00000000-0000-4000-8000-000000000002");
}

TEST(ViewSettingsRecord, ReadsBackWhatItWrites) {
  ViewSettings view;
  view.current_window = WindowType::table;
  view.zoom_level = 0.25;
  view.table_view_options.column_widths = {{"cueNumber", 80}, {"pageNumber", 40}};
  view.document_window_states[DocumentWindowType::OscLog] = {-10, 20, 300, 400, true};
  view.cue_category_visibility[fixed_ids::sound] = CueCategoryVisibility::skipped;
  view.show_view_mode = ShowViewMode::performanceMode;
  EXPECT_EQ(read_back(view), view);
  // No widgets window state is set above, and its key has to be left out of the text altogether,
  // not written as null like a cue extension's unset note.
  EXPECT_EQ(json_io::write_text(view).find("widgetsWindowState"), std::string::npos);
}

TEST(SchemaVersions, HaveNamesAndDisplayForms) {
  EXPECT_EQ(format_schema_version("V0_13_0"), "0.13.0");
  // Only one leading V is removed and underscores become dots, so the second V survives. Text
  // without either, such as "abc", comes back unchanged.
  EXPECT_EQ(format_schema_version("VV1_2"), "V1.2");
  EXPECT_EQ(format_schema_version("abc"), "abc");
  EXPECT_EQ(format_schema_version(""), "");
  EXPECT_EQ(*file_schema_version_from_str("V0_10_1"), FileSchemaVersion::V0_10_1);
  EXPECT_EQ(file_schema_version_from_str("v0_13_0").error(), "Unknown schema version: v0_13_0");
  EXPECT_EQ(file_schema_version_from_str("V0_12_3").error(), "Unknown schema version: V0_12_3");
  // Input is neither trimmed nor changed in case, and the message repeats it as given, hence the
  // two spaces before V0_13_0.
  EXPECT_EQ(file_schema_version_from_str(" V0_13_0").error(), "Unknown schema version:  V0_13_0");
  // Relies on the enumerators running without gaps from 0 and on V0_7_1 having the highest value.
  // One placed after it would not be reached by this loop.
  for (int i = 0; i <= static_cast<int>(FileSchemaVersion::V0_7_1); ++i) {
    const auto version = static_cast<FileSchemaVersion>(i);
    EXPECT_EQ(*file_schema_version_from_str(to_string(version)), version);
  }
}

TEST(Container, DefaultsAndWrittenForm) {
  const std::string show = R"({"cues":[],"settings":)" + kSettings + "}";
  auto container = json_io::read_text<EncodedShwFile>(R"({"showFile":)" + show + R"(,"pdf":"","appVersion":"x"})");
  ASSERT_TRUE(container);
  EXPECT_EQ(container->backend_data, BackendData{});
  EXPECT_EQ(container->backend_data.networking.osc_server_socket.to_string(), "127.0.0.1:8006");
  EXPECT_EQ(container->backend_data.networking.osc_server_state, OscServerActiveState::Disabled);
  EXPECT_EQ(container->schema_version, FileSchemaVersion::V0_13_0);
  // 65535 is the highest port that fits in 16 bits; the list below has 65536 to test the other
  // side of that limit.
  auto socket = SocketAddressV4::parse("192.168.10.20:65535");
  ASSERT_TRUE(socket);
  EXPECT_EQ(socket->to_string(), "192.168.10.20:65535");
  // Rejected in turn: too few and too many address parts, a leading zero, a part above 255, a port
  // above 65535, an empty port, a space at either end, and a minus sign.
  for (const char* bad : {"1.2.3:80", "1.2.3.4.5:80", "01.2.3.4:80", "256.1.1.1:80", "1.2.3.4:65536", "1.2.3.4:",
                          " 1.2.3.4:80", "1.2.3.4:80 ", "1.2.3.-4:80"}) {
    EXPECT_FALSE(SocketAddressV4::parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace file_struct
