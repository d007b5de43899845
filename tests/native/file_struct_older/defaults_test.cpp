// The defaults of the older schemas: the per-version default user maps and
// the records behind them, as a show without "userSettingsByUsername" and
// the records without their defaulted keys read.
#include <gtest/gtest.h>

#include "file_struct/older/legacy/any_container.hpp"
#include "older_test_support.hpp"

namespace {

using namespace file_struct;
using older::WidgetKind;
using older_test::must_read;

// Checks what the older schemas fill in when keys or trailing array elements are absent. Most
// tests build a show text without a user map, read it with the ShowFile of one schema and inspect
// the single "__default__" user that appears; this helper compares the two widgets such a user's
// layout starts with. It is a template because the layout type differs between schemas while the
// expected widgets do not. The last two tests read single records and whole containers from short
// JSON texts, in object form and in positional array form.
template <class Layout>
void expect_default_widgets(const Layout& layout) {
  // A failed ASSERT leaves only this helper, not the test that called it. It is needed because the
  // lines below index widgets 0 and 1.
  ASSERT_EQ(layout.widgets.size(), 2u);
  const auto& pair = layout.widgets[0];
  EXPECT_EQ(pair.id, 1);
  EXPECT_EQ(pair.widget_type.kind, WidgetKind::goButtonPair);
  EXPECT_EQ(pair.position, (WidgetPosition{HorizontalAnchor::right, VerticalAnchor::bottom, 330.0f, 280.0f}));
  EXPECT_EQ(pair.size, (WidgetSize{300.0f, 200.0f}));
  const auto& stopwatch = layout.widgets[1];
  EXPECT_EQ(stopwatch.id, 2);
  EXPECT_EQ(stopwatch.widget_type.kind, WidgetKind::stopwatch);
  EXPECT_EQ(stopwatch.widget_type.stopwatch, v0_9_3::StopwatchData{0});
  EXPECT_EQ(stopwatch.position, (WidgetPosition{HorizontalAnchor::right, VerticalAnchor::top, 250.0f, 50.0f}));
  // The default stopwatch has a size of zero in both directions, unlike the button pair's 300 by
  // 200.
  EXPECT_EQ(stopwatch.size, (WidgetSize{0.0f, 0.0f}));
}

// Keyed by category id. The ids 1 to 4 are fixed and do not follow the categories of the show that
// is read.
const v0_11_0::CueCategoryVisibilityMap kDefaultVisibility = {{1, CueCategoryVisibility::visible},
                                                              {2, CueCategoryVisibility::visible},
                                                              {3, CueCategoryVisibility::visible},
                                                              {4, CueCategoryVisibility::visible}};

// Settings valid for 0.10.0 to 0.12.0; later schemas read them too, the
// follow mode skipped where it moved to the users.
constexpr const char* kSettings =
    R"({"cueScale": 1, "cueDestinationScale": 1, "independantNumbersForCueCategories": true,
    "performanceCueFollowMode": "alwaysFollow", "networkDestinations": [], "timers": []})";

// The categories are pasted in unquoted, so the argument must itself be a JSON array; "[]" gives a
// show with no categories. Wrapping the first literal in std::string is what lets the following +
// join plain character pointers.
std::string show_without_users(const char* categories) {
  return std::string(R"({"cues": [], "cueCategories": )") + categories + R"(, "settings": )" + kSettings + "}";
}

// Neither id lies within 1 to 4, so defaults derived from the show would come out as 7 and 8 and
// fail the comparison with 1, 2, 3, 4.
constexpr const char* kCategories7And8 = R"([{"id": 7, "fullName": "A", "shortHand": "A", "color": "#000"},
                                             {"id": 8, "fullName": "B", "shortHand": "B", "color": "#000"}])";
// One id inside 1 to 4 and one outside: defaults taken from the show would hold 1 and 5, and
// defaults filtered by it only 1. Both differ from the expected four.
constexpr const char* kCategories1And5 = R"([{"id": 1, "fullName": "A", "shortHand": "A", "color": "#000"},
                                             {"id": 5, "fullName": "B", "shortHand": "B", "color": "#000"}])";

TEST(OlderDefaults, TheSchemas0_10SeeTheBuiltInCategoriesWhateverTheShowHas) {
  // The braced list needs elements of one type, so this loop compiles only while the three schemas
  // share the type of their user map. The list also keeps the maps alive for the whole loop.
  for (const auto& users :
       {must_read<v0_10_0::ShowFile>(show_without_users(kCategories7And8)).user_settings_by_username,
        must_read<v0_10_2::ShowFile>(show_without_users(kCategories7And8)).user_settings_by_username,
        must_read<v0_10_3::ShowFile>(show_without_users(kCategories7And8)).user_settings_by_username}) {
    ASSERT_EQ(users.size(), 1u);
    const v0_10_0::UserSettings& user = users.at("__default__");
    EXPECT_EQ(user.current_window, WindowType::pdf);
    EXPECT_EQ(user.zoom_level, 1.0);
    EXPECT_EQ(user.table_view_options.zoom_level, 1.0);
    expect_default_widgets(user.performance_layout);
    // In these schemas the second layout starts empty; from 0.11.0 it gets the same two widgets as
    // the performance layout.
    EXPECT_TRUE(user.widgets_window_layout.widgets.empty());
    EXPECT_EQ(user.widgets_window_state, std::nullopt);
    // A plain list of ids here; 0.11.0 replaces it with a map from id to visibility.
    EXPECT_EQ(user.visible_cue_category_ids, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(user.show_view_mode, ShowViewMode::editMode);
  }
}

TEST(OlderDefaults, From0_11_0TheDefaultUserSeesCategories1To4InBothLayouts) {
  const auto v110 = must_read<v0_11_0::ShowFile>(show_without_users(kCategories1And5));
  const auto& user = v110.user_settings_by_username.at("__default__");
  EXPECT_EQ(user.cue_category_visibility, kDefaultVisibility);
  expect_default_widgets(user.performance_layout);
  expect_default_widgets(user.widgets_window_layout);
  EXPECT_EQ(user.show_view_mode, ShowViewMode::editMode);

  const auto v120 = must_read<v0_12_0::ShowFile>(show_without_users(kCategories1And5));
  const auto& user120 = v120.user_settings_by_username.at("__default__");
  EXPECT_EQ(user120.cue_category_visibility, kDefaultVisibility);
  EXPECT_EQ(user120.pdf_export_settings,
            (v0_12_0::PdfExportSettings{v0_12_0::PrintCueOptions::seperatePageOdd, true, true}));
  // The 0.12.0 default selects the full column list explicitly, which is why it is not compared
  // with an empty record.
  EXPECT_EQ(user120.csv_export_settings, (v0_12_0::CsvExportSettings{all_csv_columns(), CsvVisbilityOption::allCues}));
  expect_default_widgets(user120.widgets_window_layout);

  const auto v121 = must_read<v0_12_1::ShowFile>(show_without_users(kCategories1And5));
  const auto& user121 = v121.user_settings_by_username.at("__default__");
  EXPECT_EQ(user121.cue_category_visibility, kDefaultVisibility);
  EXPECT_EQ(user121.csv_export_settings, CsvExportSettings{});
  // Spelled out as a literal because the comparison above uses a default-built record on both
  // sides and would still pass if the default itself changed.
  EXPECT_EQ(user121.csv_export_settings.etc_eos.cue_list_number, "1");
}

// The two schemas use different enum types for the same setting: 0.12.2 still has the one of
// 0.12.0, while 0.12.4 has the unversioned one with landscapePages. A default carried over from
// one to the other would change how a user's cues print.
TEST(OlderDefaults, The0_12_4DefaultPrintsOnLandscapePagesThe0_12_2OneOnSeparateOddPages) {
  const auto v122 = must_read<v0_12_2::ShowFile>(show_without_users(kCategories1And5));
  const auto& user122 = v122.user_settings_by_username.at("__default__");
  EXPECT_EQ(user122.pdf_export_settings.print_with_cues, v0_12_0::PrintCueOptions::seperatePageOdd);
  // From 0.12.2 the visibility map sits inside view_settings instead of directly in the user
  // record.
  EXPECT_EQ(user122.view_settings.cue_category_visibility, kDefaultVisibility);

  const auto v124 = must_read<v0_12_4::ShowFile>(show_without_users(kCategories1And5));
  const auto& user = v124.user_settings_by_username.at("__default__");
  EXPECT_EQ(user.pdf_export_settings, (PdfExportSettings{PrintCueOptions::landscapePages, true, true}));
  EXPECT_EQ(user.view_settings.cue_category_visibility, kDefaultVisibility);
  EXPECT_EQ(user.view_settings.current_window, WindowType::pdf);
  EXPECT_EQ(user.view_settings.zoom_level, 1.0);
  EXPECT_EQ(user.view_settings.table_view_options, TableViewOptions{});
  EXPECT_TRUE(user.view_settings.document_window_states.empty());
  EXPECT_EQ(user.view_settings.show_view_mode, ShowViewMode::editMode);
  expect_default_widgets(user.performance_layout);
  expect_default_widgets(user.widgets_window_layout);
  EXPECT_EQ(user.csv_export_settings, CsvExportSettings{});
  EXPECT_FALSE(user.disable_horizontal_snapping);
  EXPECT_FALSE(user.disable_vertical_snapping);
  // The follow mode and the jump position are fields of the user here, whereas 0.12.1 still reads
  // the jump position from the show's settings.
  EXPECT_EQ(user.performance_cue_follow_mode, PerformanceCueFollowMode::alwaysFollow);
  EXPECT_EQ(user.performance_cue_jump_position, 0.0);
}

// Only an absent key brings in the default user. A key that is present with an empty object means
// that there are no users, and must not be filled up.
TEST(OlderDefaults, APresentEmptyUserMapStaysEmpty) {
  // Built by hand because show_without_users leaves out the very key under test. "cueCategories"
  // is absent as well, which these three schemas accept.
  const std::string show = std::string(R"({"cues": [], "userSettingsByUsername": {}, "settings": )") + kSettings + "}";
  EXPECT_TRUE(must_read<v0_10_0::ShowFile>(show).user_settings_by_username.empty());
  EXPECT_TRUE(must_read<v0_11_0::ShowFile>(show).user_settings_by_username.empty());
  EXPECT_TRUE(must_read<v0_12_4::ShowFile>(show).user_settings_by_username.empty());
}

// The default map is built afresh: changing one read's users does not reach
// the next read's.
TEST(OlderDefaults, EachReadGetsItsOwnDefaultMap) {
  auto first = must_read<v0_12_4::ShowFile>(show_without_users("[]"));
  // If both reads shared one map, this clear would empty the visibility that the second read
  // returns.
  first.user_settings_by_username.at("__default__").view_settings.cue_category_visibility.clear();
  const auto second = must_read<v0_12_4::ShowFile>(show_without_users("[]"));
  EXPECT_EQ(second.user_settings_by_username.at("__default__").view_settings.cue_category_visibility,
            kDefaultVisibility);
}

// Each record can be read from an object or from an array whose elements are matched by position.
// Missing keys and missing trailing elements take the same defaults, and null in an optional
// position reads as no value.
TEST(OlderDefaults, AbsentFieldsOfSingleRecords) {
  EXPECT_EQ(must_read<v0_9_6::NetworkDestination>(R"({"id": -1})"),
            (v0_9_6::NetworkDestination{-1, "Device 1", std::nullopt, std::nullopt}));
  EXPECT_EQ(must_read<v0_9_6::NetworkDestination>(R"([1, "Console", null, null])"),
            (v0_9_6::NetworkDestination{1, "Console", std::nullopt, std::nullopt}));
  EXPECT_EQ(must_read<v0_9_4::TimerDefinition>(R"([1, "Show", "#7033FF"])"),
            (v0_9_4::TimerDefinition{1, "Show", "#7033FF", TimerDirection::countUp, 0, false}));
  // The starting time is signed in 0.10.2, so -5 must survive instead of being refused or wrapped.
  EXPECT_EQ(must_read<v0_10_2::TimerDefinition>(R"({"id": 1, "name": "Show", "color": "#fff", "startingAt": -5})")
                .starting_at,
            -5);
  EXPECT_EQ(must_read<v0_9_4::TimerExtensionData>(R"({"command": "start"})"),
            (v0_9_4::TimerExtensionData{TimerCommand::start, std::nullopt, 0}));
  EXPECT_EQ(must_read<v0_9_4::TimerExtensionData>(R"(["start", null])"),
            (v0_9_4::TimerExtensionData{TimerCommand::start, std::nullopt, 0}));
  EXPECT_EQ(must_read<v0_9_6::OscExtensionData>(R"(["/go"])"), (v0_9_6::OscExtensionData{"/go", std::nullopt}));
  EXPECT_EQ(must_read<v0_9_6::OscExtensionData>(R"(["/go", 2])"), (v0_9_6::OscExtensionData{"/go", 2}));
  EXPECT_EQ(must_read<v0_9_3::StopwatchData>("[3]"), v0_9_3::StopwatchData{3});
  // An empty array is a complete record with each field at its default. The next two cases set the
  // first and the third field, and together show that all three default to false.
  EXPECT_EQ(must_read<v0_7_1::CueCategorySettings>("[]"), v0_7_1::CueCategorySettings{});
  EXPECT_EQ(must_read<v0_7_1::CueCategorySettings>("[true]"), (v0_7_1::CueCategorySettings{true, false, false}));
  EXPECT_EQ(must_read<v0_7_1::CueCategorySettings>(R"({"notesHidden": true})"),
            (v0_7_1::CueCategorySettings{false, false, true}));
  // The same first five elements: 0.9.2 shows page labels, 0.7.1 does not.
  constexpr const char* category = R"([1, "Sound", "SX", "#f54242", true])";
  EXPECT_EQ(must_read<v0_9_2::CueCategory>(category).settings, CueCategorySettings{});
  EXPECT_EQ(must_read<v0_7_1::CueCategory>(category).settings, v0_7_1::CueCategorySettings{});
  // Four elements suffice in 0.10.2, which has no "visible" field; the 0.7.1 and 0.9.2 rows above
  // carry it as a fifth element.
  EXPECT_EQ(must_read<v0_10_2::CueCategory>(R"([1, "Sound", "SX", "#f54242"])").settings, CueCategorySettings{});
}

TEST(OlderDefaults, ContainersWithoutOscSettingsOrVersion) {
  // Two elements are enough for a 0.7.1 container. The absent version reads as 0.13.0 even though
  // a 0.7.1 type did the reading, so schema_version does not tell which schema decoded a file.
  const auto v071 = must_read<v0_7_1::EncodedShwFile>(R"([{"cues": []}, "JVBE"])");
  EXPECT_EQ(v071.app_version, "");
  EXPECT_EQ(v071.schema_version, FileSchemaVersion::V0_13_0);
  // The nested records may be arrays too: "networking" holds the socket text and then the state.
  // The fourth element is the app version, and the schema version is again left out.
  const auto v075 =
      must_read<v0_7_5::EncodedShwFile>(R"([{"cues": []}, "", {"networking": ["0.0.0.0:1", "Enabled"]}, "0.7.5"])");
  EXPECT_EQ(v075.backend_data.networking.osc_server_socket.to_string(), "0.0.0.0:1");
  EXPECT_EQ(v075.schema_version, FileSchemaVersion::V0_13_0);
  const auto v120 = must_read<v0_12_0::EncodedShwFile>(std::string(R"({"showFile": {"cues": [], "settings": )") +
                                                       kSettings + R"(}, "pdf": "", "appVersion": "x"})");
  EXPECT_EQ(v120.backend_data, BackendData{});
  // The literal socket and state fix the default values themselves, which the comparison with a
  // default-built BackendData cannot do.
  EXPECT_EQ(v120.backend_data.networking.osc_server_socket.to_string(), "127.0.0.1:8006");
  EXPECT_EQ(v120.backend_data.networking.osc_server_state, OscServerActiveState::Disabled);
  EXPECT_EQ(v120.schema_version, FileSchemaVersion::V0_13_0);
}

}  // namespace
