// Every hand-written show file of schemas 0.7.1 to 0.12.4 decodes with its
// own schema's records; a few values of each are checked field by field.
#include <gtest/gtest.h>

#include "file_struct/older/legacy/any_container.hpp"
#include "older_test_support.hpp"

namespace {

using namespace file_struct;
using older::WidgetKind;
using older_test::fixture_text;

// Decodes stored show files of each older schema and compares selected values with what the files
// are known to hold. A file's text is parsed, handed to the older-container reader together with a
// schema version, and comes back as a variant of container types; decode_as then takes out the one
// type a test expects. One test runs over the whole table below, and the others go schema by
// schema, so that they also show where a field changed its type or moved to another record. Files
// named ".minimal.shw" leave out optional keys and so exercise the defaults.
struct Fixture {
  // The file name without its ending; the table test appends ".shw" and ".minimal.shw", so both
  // files must exist for each entry.
  const char* stem;
  FileSchemaVersion version;
};

// 18 schemas, and so 36 files in the table test. 0.10.0 and 0.10.1 have separate entries although
// both decode into the 0.10.0 container.
constexpr Fixture kFixtures[] = {
    {"v0_7_1", FileSchemaVersion::V0_7_1},   {"v0_7_5", FileSchemaVersion::V0_7_5},
    {"v0_8_3", FileSchemaVersion::V0_8_3},   {"v0_8_5", FileSchemaVersion::V0_8_5},
    {"v0_9_2", FileSchemaVersion::V0_9_2},   {"v0_9_3", FileSchemaVersion::V0_9_3},
    {"v0_9_4", FileSchemaVersion::V0_9_4},   {"v0_9_5", FileSchemaVersion::V0_9_5},
    {"v0_9_6", FileSchemaVersion::V0_9_6},   {"v0_10_0", FileSchemaVersion::V0_10_0},
    {"v0_10_1", FileSchemaVersion::V0_10_1}, {"v0_10_2", FileSchemaVersion::V0_10_2},
    {"v0_10_3", FileSchemaVersion::V0_10_3}, {"v0_11_0", FileSchemaVersion::V0_11_0},
    {"v0_12_0", FileSchemaVersion::V0_12_0}, {"v0_12_1", FileSchemaVersion::V0_12_1},
    {"v0_12_2", FileSchemaVersion::V0_12_2}, {"v0_12_4", FileSchemaVersion::V0_12_4},
};

// The caller names the schema; it is not taken from the file, since a container may lack its
// version. A failed read is recorded without stopping the test and gives a default-built variant,
// which holds the first container type. Checks after such a failure therefore tend to fail as
// well, and the first message is the one to follow.
older::AnyEncodedShwFile decode(const std::string& name, FileSchemaVersion version) {
  auto read = older::read_older_container(version, older_test::parse(fixture_text(name)));
  if (!read) {
    ADD_FAILURE() << name << ": " << read.error().message;
    return {};
  }
  // Dereferencing gives an lvalue, which would be copied on return; the move spares copying the
  // whole show and its PDF text.
  return std::move(*read);
}

// Container has to be written out at the call, as it appears only in the return type. The version
// and the container must belong together: get_if gives null for any other alternative, which is
// reported as a failure, and an empty container is returned so that the test can go on.
template <class Container>
Container decode_as(const std::string& name, FileSchemaVersion version) {
  auto any = decode(name, version);
  auto* container = std::get_if<Container>(&any);
  if (!container) {
    ADD_FAILURE() << name << " decoded into the container of another schema";
    return {};
  }
  // container points into the local variant, so the value is moved out before that variant is
  // destroyed.
  return std::move(*container);
}

// Widget is deduced from the argument, so one helper serves the widget types of the different
// schemas. The kinds keep the order of the layout, which lets a test compare content and order at
// once.
template <class Widget>
std::vector<WidgetKind> kinds_of(const std::vector<older::WidgetInstance<Widget>>& widgets) {
  std::vector<WidgetKind> kinds;
  for (const auto& widget : widgets) kinds.push_back(widget.widget_type.kind);
  return kinds;
}

// Casts 0 to count - 1 to WidgetKind, and so relies on the enumerators being numbered without gaps
// from 0. Tests pass a larger count as schemas gain widgets: 8 for 0.9.3, 13 for 0.9.5, 14 for
// 0.10.0 and 15 for 0.11.0. Reordering the enum changes what these tests expect.
std::vector<WidgetKind> first_kinds(size_t count) {
  std::vector<WidgetKind> kinds;
  for (size_t index = 0; index < count; ++index) kinds.push_back(static_cast<WidgetKind>(index));
  return kinds;
}

// Nine bytes become exactly twelve base64 characters with no bits left over, so this prefix is the
// same whatever bytes follow in the PDF.
const std::string kPdfStart = "JVBERi0xLjQK";  // "%PDF-1.4\n"

TEST(OlderFixtures, EveryFileAndItsRequiredKeysTwinDecodeWithTheirSchema) {
  for (const Fixture& fixture : kFixtures) {
    for (const char* suffix : {".shw", ".minimal.shw"}) {
      const std::string name = std::string(fixture.stem) + suffix;
      // Adds the file name to each failure within this pass of the loop, including those raised
      // inside decode.
      SCOPED_TRACE(name);
      const auto container = decode(name, fixture.version);
      // The generic lambda is compiled for each alternative of the variant, so each container type
      // needs a pdf member. The field is compared as base64 text. substr from 0 is valid for a
      // shorter or empty string too, which then simply compares unequal.
      std::visit([&](const auto& file) { EXPECT_EQ(file.pdf.substr(0, kPdfStart.size()), kPdfStart); }, container);
    }
  }
}

TEST(OlderFixtures, Schema0_7_1) {
  const auto file = decode_as<v0_7_1::EncodedShwFile>("v0_7_1.shw", FileSchemaVersion::V0_7_1);
  EXPECT_EQ(file.app_version, "0.7.1");
  EXPECT_EQ(file.schema_version, FileSchemaVersion::V0_7_1);
  // Cues 0, 1 and 3 are indexed below, so a shorter list must end the test here.
  ASSERT_EQ(file.show_file.cues.size(), 4u);
  const auto& cue = file.show_file.cues[0];
  // In 0.7.1 the cue position is a single number and the page position a separate optional point;
  // 0.8.3 makes cue_position itself a PagePoint.
  EXPECT_EQ(cue.cue_position, 121.5f);
  EXPECT_EQ(cue.page_number, 1u);
  EXPECT_EQ(cue.page_position, (PagePoint{300.5f, 420.0f, 1}));
  EXPECT_EQ(file.show_file.cues[1].page_position, std::nullopt);
  // at throws when the key is absent and std::get when the variant holds another type, so a wrong
  // extension type fails the test without a separate check.
  const auto& flag = std::get<v0_7_1::FlagExtensionData>(cue.cue_extensions.at("flag").extension);
  EXPECT_TRUE(flag.flagged);
  const auto& timer = std::get<v0_7_1::TimerExtensionData>(file.show_file.cues[1].cue_extensions.at("timer").extension);
  EXPECT_EQ(timer.command, TimerCommand::start);
  EXPECT_EQ(timer.display_time, 90u);
  // The display time is optional: a clock without one reads as no value, not as 0.
  EXPECT_EQ(
      std::get<v0_7_1::ClockExtensionData>(file.show_file.cues[3].cue_extensions.at("clock").extension).display_time,
      std::nullopt);
  const auto& categories = file.show_file.cue_categories;
  EXPECT_EQ(categories[0].settings, (v0_7_1::CueCategorySettings{true, false, true}));
  EXPECT_EQ(categories[1].settings, v0_7_1::CueCategorySettings{});
  EXPECT_FALSE(categories[1].visible);
  // The window record is optional and is missing in the minimal file, so it is checked before
  // being dereferenced.
  ASSERT_TRUE(file.show_file.window);
  EXPECT_EQ(file.show_file.window->cue_scale, 1.5);
  EXPECT_EQ(file.show_file.window->destination_port, 8000);
  // Listed by hand because this file's seven widgets are not in enum order, so first_kinds does
  // not fit.
  EXPECT_EQ(kinds_of(file.show_file.window->performance_layout.widgets),
            (std::vector<WidgetKind>{WidgetKind::goButton, WidgetKind::backButton, WidgetKind::goButtonPair,
                                     WidgetKind::stopwatch, WidgetKind::nextPageButton, WidgetKind::previousPageButton,
                                     WidgetKind::pageButtonPair}));

  const auto minimal = decode_as<v0_7_1::EncodedShwFile>("v0_7_1.minimal.shw", FileSchemaVersion::V0_7_1);
  EXPECT_EQ(minimal.app_version, "");
  // Without a version in the file the field takes 0.13.0, although the reader was told to use
  // 0.7.1.
  EXPECT_EQ(minimal.schema_version, FileSchemaVersion::V0_13_0);
  EXPECT_EQ(minimal.show_file.window, std::nullopt);
  EXPECT_EQ(minimal.show_file.cues[0].cue_position, 88.0f);
  EXPECT_TRUE(minimal.show_file.cues[0].cue_extensions.empty());
  EXPECT_EQ(minimal.show_file.cue_categories[0].default_cue_extensions, std::vector<std::string>{});
}

TEST(OlderFixtures, Schema0_7_5) {
  const auto file = decode_as<v0_7_5::EncodedShwFile>("v0_7_5.shw", FileSchemaVersion::V0_7_5);
  EXPECT_EQ(file.backend_data.networking.osc_server_socket.to_string(), "0.0.0.0:9000");
  EXPECT_EQ(file.backend_data.networking.osc_server_state, OscServerActiveState::Enabled);
  EXPECT_EQ(file.show_file.cues.size(), 4u);
  const auto minimal = decode_as<v0_7_5::EncodedShwFile>("v0_7_5.minimal.shw", FileSchemaVersion::V0_7_5);
  // The minimal file has no backend data and gets the defaults, but it does carry its app version,
  // unlike the 0.7.1 one.
  EXPECT_EQ(minimal.backend_data, BackendData{});
  EXPECT_EQ(minimal.app_version, "0.7.5");
}

TEST(OlderFixtures, Schema0_8_3) {
  const auto file = decode_as<v0_8_3::EncodedShwFile>("v0_8_3.shw", FileSchemaVersion::V0_8_3);
  EXPECT_EQ(file.backend_data.networking.osc_server_socket.to_string(), "192.168.0.10:8010");
  const auto& show = file.show_file;
  // The scales have moved to the settings, apart from the window; in 0.7.1 cue_scale was still a
  // window field.
  EXPECT_EQ(show.settings.cue_scale, 1.5);
  EXPECT_EQ(show.settings.cue_destination_scale, 0.75);
  EXPECT_EQ(show.cues[1].cue_position, (PagePoint{144.0f, 598.5f, 1}));
  const auto& flag = std::get<v0_8_3::FlagExtensionData>(show.cues[0].cue_extensions.at("flag").extension);
  EXPECT_EQ(flag.note, "check");
  // A missing window must stop the test here, because the next two lines dereference it.
  ASSERT_TRUE(show.window);
  EXPECT_EQ(show.window->scroll_on_go_next_cue, true);
  EXPECT_EQ(show.window->zoom_level, 1.25);
  const auto minimal = decode_as<v0_8_3::EncodedShwFile>("v0_8_3.minimal.shw", FileSchemaVersion::V0_8_3);
  EXPECT_EQ(minimal.show_file.window, std::nullopt);
  EXPECT_EQ(minimal.show_file.cues[0].cue_position, (PagePoint{10.0f, 20.0f, 2}));
}

TEST(OlderFixtures, Schemas0_8_5And0_9_2) {
  const auto v085 = decode_as<v0_8_5::EncodedShwFile>("v0_8_5.shw", FileSchemaVersion::V0_8_5);
  // The destination address and port and the scroll flag are read from the settings in this
  // schema, where 0.7.1 and 0.8.3 kept such values in the window record.
  EXPECT_EQ(v085.show_file.settings.destination_ip_address, "10.0.0.5");
  EXPECT_EQ(v085.show_file.settings.destination_port, 8000);
  EXPECT_FALSE(v085.show_file.settings.scroll_on_go_next_cue);
  EXPECT_EQ(v085.show_file.user_settings.table_view_options.zoom_level, 0.9);
  // 0.8.5 still uses the three-field category settings of 0.7.1; the five-field record comes with
  // 0.9.2 below.
  EXPECT_EQ(v085.show_file.cue_categories[0].settings, (v0_7_1::CueCategorySettings{true, false, true}));

  const auto v092 = decode_as<v0_9_2::EncodedShwFile>("v0_9_2.shw", FileSchemaVersion::V0_9_2);
  EXPECT_EQ(v092.show_file.cue_categories[0].settings, (CueCategorySettings{false, true, false, false, true}));
  // A category without "settings" shows page labels in 0.9.2.
  EXPECT_EQ(v092.show_file.cue_categories[1].settings, CueCategorySettings{});
  const auto minimal = decode_as<v0_9_2::EncodedShwFile>("v0_9_2.minimal.shw", FileSchemaVersion::V0_9_2);
  EXPECT_EQ(minimal.show_file.settings.destination_ip_address, std::nullopt);
  EXPECT_EQ(minimal.show_file.user_settings.current_window, WindowType::pdf);
}

TEST(OlderFixtures, Schemas0_9_3To0_9_5) {
  const auto v093 = decode_as<v0_9_3::EncodedShwFile>("v0_9_3.shw", FileSchemaVersion::V0_9_3);
  ASSERT_EQ(v093.show_file.settings.timers.size(), 2u);
  EXPECT_EQ(v093.show_file.settings.timers[1].name, "Act 1");
  // From 0.9.3 a timer cue names its timer by id, matching the list of timers that this schema has
  // in its settings.
  const auto& timer = std::get<v0_9_3::TimerExtensionData>(v093.show_file.cues[1].cue_extensions.at("timer").extension);
  EXPECT_EQ(timer.timer_id, 1u);
  // Unsigned here and signed from 0.9.4, where the same extension holds -1500 below. Reading a
  // newer file with this record type would lose negative times.
  EXPECT_EQ(timer.display_time, 30u);
  const auto& widgets = v093.show_file.user_settings.performance_layout.widgets;
  EXPECT_EQ(kinds_of(widgets), first_kinds(8));
  // The stopwatch data sits beside the kind in the widget record; 1 is this file's value, whereas
  // the default layouts have 0.
  EXPECT_EQ(widgets[3].widget_type.stopwatch, v0_9_3::StopwatchData{1});

  const auto v094 = decode_as<v0_9_4::EncodedShwFile>("v0_9_4.shw", FileSchemaVersion::V0_9_4);
  const auto& timers = v094.show_file.settings.timers;
  EXPECT_EQ(timers[0].direction, TimerDirection::countUp);
  EXPECT_EQ(timers[1].direction, TimerDirection::countDown);
  EXPECT_EQ(timers[1].starting_at, 300u);
  EXPECT_TRUE(timers[1].allow_negative);
  EXPECT_EQ(v094.show_file.settings.performance_cue_follow_mode, PerformanceCueFollowMode::pageByPage);
  const auto& signed_timer =
      std::get<v0_9_4::TimerExtensionData>(v094.show_file.cues[1].cue_extensions.at("timer").extension);
  EXPECT_EQ(signed_timer.display_time, -1500);
  const auto minimal = decode_as<v0_9_4::EncodedShwFile>("v0_9_4.minimal.shw", FileSchemaVersion::V0_9_4);
  // Only the first three members are given. The others take the record's own defaults: counting
  // up, starting at 0, no negative times.
  EXPECT_EQ(minimal.show_file.settings.timers[0], (v0_9_4::TimerDefinition{0, "Show", "#7033FF"}));

  const auto v095 = decode_as<v0_9_5::EncodedShwFile>("v0_9_5.shw", FileSchemaVersion::V0_9_5);
  EXPECT_EQ(kinds_of(v095.show_file.user_settings.performance_layout.widgets), first_kinds(13));
}

TEST(OlderFixtures, Schema0_9_6) {
  const auto file = decode_as<v0_9_6::EncodedShwFile>("v0_9_6.shw", FileSchemaVersion::V0_9_6);
  const auto& settings = file.show_file.settings;
  // The settings now hold a list of network destinations in place of the single address and port
  // of 0.8.5. Address and port are optional in each entry, as the second one shows.
  ASSERT_EQ(settings.network_destinations.size(), 2u);
  EXPECT_EQ(settings.network_destinations[0], (v0_9_6::NetworkDestination{1, "Console", "192.168.1.20", 53000}));
  EXPECT_EQ(settings.network_destinations[1].port, std::nullopt);
  const auto& cue = file.show_file.cues[0];
  EXPECT_EQ(cue.page_position2, (PagePoint{310.0f, 400.25f, 1}));
  const auto& osc = std::get<v0_9_6::OscExtensionData>(file.show_file.cues[2].cue_extensions.at("osc").extension);
  // Refers to a destination by its id, here the "Console" entry with id 1, and not by its place in
  // the list.
  EXPECT_EQ(osc.network_destination_id, 1);
  const auto& user = file.show_file.user_settings;
  // The first value is negative, so a reader that took these numbers as unsigned would refuse or
  // distort the state.
  EXPECT_EQ(user.widgets_window_state, (v0_9_6::WidgetsWindowState{-200, 40, 800, 600}));
  ASSERT_EQ(user.widgets_window_layout.widgets.size(), 1u);
  // Widget ids may be negative as well.
  EXPECT_EQ(user.widgets_window_layout.widgets[0].id, -3);
  EXPECT_EQ(user.widgets_window_layout.widgets[0].widget_type.kind, WidgetKind::flaggedCuesList);

  const auto minimal = decode_as<v0_9_6::EncodedShwFile>("v0_9_6.minimal.shw", FileSchemaVersion::V0_9_6);
  // Only the id comes from the file; the name "Device 1" is the default.
  EXPECT_EQ(minimal.show_file.settings.network_destinations[0],
            (v0_9_6::NetworkDestination{1, "Device 1", std::nullopt, std::nullopt}));
  EXPECT_TRUE(minimal.show_file.user_settings.widgets_window_layout.widgets.empty());
  EXPECT_EQ(minimal.show_file.user_settings.widgets_window_state, std::nullopt);
}

TEST(OlderFixtures, Schemas0_10_0And0_10_1ShareTheirRecords) {
  // Both versions are read with the 0.10.0 container type. decode_as would report a failure if the
  // reader chose a different container for 0.10.1.
  for (const auto& [name, version] :
       {std::pair{"v0_10_0.shw", FileSchemaVersion::V0_10_0}, std::pair{"v0_10_1.shw", FileSchemaVersion::V0_10_1}}) {
    SCOPED_TRACE(name);
    const auto file = decode_as<v0_10_0::EncodedShwFile>(name, version);
    const auto& show = file.show_file;
    EXPECT_EQ(show.default_username, "Alex");
    // Settings are kept per user name from this schema on; up to 0.9.6 a show has one
    // user_settings record.
    ASSERT_EQ(show.user_settings_by_username.size(), 2u);
    const auto& alex = show.user_settings_by_username.at("Alex");
    EXPECT_EQ(alex.visible_cue_category_ids, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(alex.show_view_mode, ShowViewMode::customizeViewMode);
    EXPECT_EQ(show.user_settings_by_username.at("Sam").show_view_mode, ShowViewMode::performanceMode);
    EXPECT_EQ(kinds_of(alex.performance_layout.widgets), first_kinds(14));
    // The categories still carry "visible", which this schema ignores.
    EXPECT_EQ(show.cue_categories[1].short_hand, "SX");
    EXPECT_EQ(std::get<v0_9_6::OscExtensionData>(show.cues[2].cue_extensions.at("osc").extension).send_string,
              "/eos/cue/1/fire");
  }
  const auto minimal = decode_as<v0_10_0::EncodedShwFile>("v0_10_1.minimal.shw", FileSchemaVersion::V0_10_1);
  // This minimal file does give its schema version, so the 0.13.0 default does not apply.
  EXPECT_EQ(minimal.schema_version, FileSchemaVersion::V0_10_1);
  const auto& users = minimal.show_file.user_settings_by_username;
  ASSERT_EQ(users.size(), 1u);
  // With no user map in the file, the default user appears with the fixed ids 1 to 4.
  EXPECT_EQ(users.at("__default__").visible_cue_category_ids, (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(OlderFixtures, Schemas0_10_2And0_10_3) {
  const auto v102 = decode_as<v0_10_2::EncodedShwFile>("v0_10_2.shw", FileSchemaVersion::V0_10_2);
  const auto& clock =
      std::get<v0_10_2::ClockExtensionData>(v102.show_file.cues[3].cue_extensions.at("clock").extension);
  // Clock times and timer starts are signed from 0.10.2; in 0.9.4 the starting time was compared
  // as an unsigned 300.
  EXPECT_EQ(clock.display_time, -60);
  EXPECT_EQ(v102.show_file.settings.timers[1].starting_at, -30);

  const auto v103 = decode_as<v0_10_3::EncodedShwFile>("v0_10_3.shw", FileSchemaVersion::V0_10_3);
  // From 0.10.3 one key holds a list of extensions, where earlier schemas have a single one. The
  // list may mix types: the second entry under "flag" is a clock.
  const auto& extensions = v103.show_file.cues[0].cue_extensions.at("flag");
  ASSERT_EQ(extensions.size(), 2u);
  // Only the types are checked. They also show that 0.10.3 reuses the flag record of 0.8.3 and the
  // clock record of 0.10.2.
  EXPECT_TRUE(std::holds_alternative<v0_8_3::FlagExtensionData>(extensions[0].extension));
  EXPECT_TRUE(std::holds_alternative<v0_10_2::ClockExtensionData>(extensions[1].extension));
  const auto minimal = decode_as<v0_10_3::EncodedShwFile>("v0_10_3.minimal.shw", FileSchemaVersion::V0_10_3);
  EXPECT_EQ(minimal.show_file.user_settings_by_username.at("__default__").visible_cue_category_ids,
            (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(OlderFixtures, Schema0_11_0) {
  const auto file = decode_as<v0_11_0::EncodedShwFile>("v0_11_0.shw", FileSchemaVersion::V0_11_0);
  const auto& alex = file.show_file.user_settings_by_username.at("Alex");
  // A category can now be skipped as well as visible, which the earlier list of visible ids could
  // not express.
  EXPECT_EQ(alex.cue_category_visibility, (v0_11_0::CueCategoryVisibilityMap{{1, CueCategoryVisibility::visible},
                                                                             {2, CueCategoryVisibility::skipped}}));
  EXPECT_EQ(kinds_of(alex.performance_layout.widgets), first_kinds(15));
  EXPECT_EQ(alex.widgets_window_layout.widgets[0].widget_type.kind, WidgetKind::timerList);
  const auto minimal = decode_as<v0_11_0::EncodedShwFile>("v0_11_0.minimal.shw", FileSchemaVersion::V0_11_0);
  const auto& user = minimal.show_file.user_settings_by_username.at("__default__");
  // Sizes suffice here: four categories and two widgets point to the built-in user, whose content
  // the tests of the defaults compare in full.
  EXPECT_EQ(user.cue_category_visibility.size(), 4u);
  EXPECT_EQ(user.widgets_window_layout.widgets.size(), 2u);
}

TEST(OlderFixtures, Schemas0_12_0And0_12_1) {
  const auto v120 = decode_as<v0_12_0::EncodedShwFile>("v0_12_0.shw", FileSchemaVersion::V0_12_0);
  const auto& cues = v120.show_file.cues;
  // A destination is either a position with an optional second point or the id of another cue. The
  // four cues cover two points, an id, one point, and no destination at all.
  EXPECT_EQ(cues[0].cue_destination, v0_12_0::CueDestination(v0_12_0::PagePositionDestination{
                                         {400.0f, 380.5f, 1}, PagePoint{410.0f, 370.0f, 1}}));
  EXPECT_EQ(cues[1].cue_destination, v0_12_0::CueDestination(v0_12_0::CueIdDestination{1}));
  EXPECT_EQ(cues[2].cue_destination,
            v0_12_0::CueDestination(v0_12_0::PagePositionDestination{{50.0f, 50.0f, 2}, std::nullopt}));
  EXPECT_EQ(cues[3].cue_destination, std::nullopt);
  // Compared as a vector, so the order in the file has to be kept.
  EXPECT_EQ(cues[0].ignored_warning_types, (std::vector{WarningType::duplicateCueNumber, WarningType::obscuredCue}));
  const auto& alex = v120.show_file.user_settings_by_username.at("Alex");
  EXPECT_EQ(alex.pdf_export_settings.print_with_cues, v0_12_0::PrintCueOptions::pageLabelsOnly);
  EXPECT_EQ(alex.csv_export_settings.selected_columns, (std::vector{CsvColumn::cueNumber, CsvColumn::notes}));

  const auto v121 = decode_as<v0_12_1::EncodedShwFile>("v0_12_1.shw", FileSchemaVersion::V0_12_1);
  // Still a setting of the show in 0.12.1; in 0.12.2 the jump position belongs to each user.
  EXPECT_EQ(v121.show_file.settings.performance_cue_jump_position, 0.25);
  const auto& csv = v121.show_file.user_settings_by_username.at("Alex").csv_export_settings;
  EXPECT_EQ(csv.format, CsvExportFormat::etcEos);
  // Differs from the default "1", which proves that the value comes from the file.
  EXPECT_EQ(csv.etc_eos.cue_list_number, "3");
  const auto minimal = decode_as<v0_12_1::EncodedShwFile>("v0_12_1.minimal.shw", FileSchemaVersion::V0_12_1);
  EXPECT_EQ(minimal.show_file.settings.performance_cue_jump_position, 0.0);
  EXPECT_EQ(minimal.show_file.user_settings_by_username.at("__default__").csv_export_settings, CsvExportSettings{});
}

TEST(OlderFixtures, Schemas0_12_2And0_12_4) {
  const auto v122 = decode_as<v0_12_2::EncodedShwFile>("v0_12_2.shw", FileSchemaVersion::V0_12_2);
  // Warning types switched off for the whole show, as opposed to the ignored types stored with
  // single cues in 0.12.0.
  EXPECT_EQ(v122.show_file.settings.disabled_warning_types, std::vector{WarningType::cueNumberOutOfOrder});
  const auto& alex = v122.show_file.user_settings_by_username.at("Alex");
  EXPECT_EQ(alex.view_settings.table_view_options.column_widths.at("notes"), 240u);
  // Window states are kept in a map by window type, replacing the single optional widgets-window
  // state of 0.9.6. The first number may still be negative.
  EXPECT_EQ(alex.view_settings.document_window_states.at(DocumentWindowType::Widgets),
            (DocumentWindowState{-10, 0, 400, 300, false}));
  EXPECT_EQ(alex.view_settings.cue_category_visibility.at(2), CueCategoryVisibility::skipped);
  EXPECT_TRUE(alex.disable_horizontal_snapping);
  EXPECT_EQ(alex.performance_cue_follow_mode, PerformanceCueFollowMode::jumpWhenOffScreen);
  EXPECT_EQ(alex.performance_cue_jump_position, 0.5);
  // 0.12.2 keeps the print options of 0.12.0, so the expected value is qualified with that
  // namespace; 0.12.4 below uses the unversioned enum.
  EXPECT_EQ(alex.pdf_export_settings.print_with_cues, v0_12_0::PrintCueOptions::pageLabelsOnly);

  const auto v124 = decode_as<v0_12_4::EncodedShwFile>("v0_12_4.shw", FileSchemaVersion::V0_12_4);
  EXPECT_EQ(v124.show_file.user_settings_by_username.at("Alex").pdf_export_settings.print_with_cues,
            PrintCueOptions::landscapePages);
  EXPECT_EQ(v124.show_file.user_settings_by_username.at("Sam").view_settings.show_view_mode,
            ShowViewMode::performanceMode);
  const auto minimal = decode_as<v0_12_4::EncodedShwFile>("v0_12_4.minimal.shw", FileSchemaVersion::V0_12_4);
  const auto& user = minimal.show_file.user_settings_by_username.at("__default__");
  // Same as the file's own user "Alex" above, but here it comes from the built-in default, as the
  // minimal file has no user map.
  EXPECT_EQ(user.pdf_export_settings.print_with_cues, PrintCueOptions::landscapePages);
  EXPECT_EQ(user.view_settings.cue_category_visibility.size(), 4u);
  EXPECT_EQ(minimal.show_file.settings.disabled_warning_types, std::vector<WarningType>{});
}

}  // namespace
