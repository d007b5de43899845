// The key-by-key readers of the 0.12.2 and 0.12.4 user settings, which the
// repair reads every user back with.
#include <gtest/gtest.h>

#include <functional>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/older/v0_12_4.hpp"

namespace file_struct {
namespace {

using Json = nlohmann::ordered_json;

// Parses a user's JSON, reads it as the settings of one version and checks what became of missing,
// outdated or ill-typed keys. Most expectations sit in a table run by one parameterized test,
// which stops if the read fails and otherwise hands the user to the case's check. The two plain
// tests at the end cover values that make the whole read fail and a default that differs between
// 0.12.2 and 0.12.4.
template <class User>
json_io::ReadResult<User> read_user(const char* text) {
  return json_io::read_value<User>(Json::parse(text));
}

struct Case {
  const char* name;
  const char* user;
  std::function<void(const v0_12_4::UserSettings&)> check;
};

class TolerantUserSettings : public testing::TestWithParam<Case> {};

TEST_P(TolerantUserSettings, Read) {
  auto user = read_user<v0_12_4::UserSettings>(GetParam().user);
  ASSERT_TRUE(user) << user.error().text();
  GetParam().check(*user);
}

// Apart from the first, these cases turn on precedence or on fallbacks. A viewSettings key counts
// as given even when it is null, so the flat zoomLevel beside it is not used.
const Case kCases[] = {
    {"FlatLayoutOf0_12_1",
     R"({"currentWindow": "table", "zoomLevel": 2, "widgetsWindowState": {"x": 10, "y": 20, "width": 300, "height": 200}})",
     [](const v0_12_4::UserSettings& u) {
       const v0_12_2::ViewSettings& view = u.view_settings;
       EXPECT_EQ(view.current_window, v0_7_1::WindowType::table);
       EXPECT_EQ(view.zoom_level, 2.0);
       // The older window state has no open flag, so the entry made from it gets false.
       EXPECT_EQ(view.document_window_states, (std::map<DocumentWindowType, DocumentWindowState>{
                                                  {DocumentWindowType::Widgets, {10, 20, 300, 200, false}}}));
       EXPECT_EQ(view.table_view_options, TableViewOptions{});
       EXPECT_TRUE(view.cue_category_visibility.empty());
       EXPECT_EQ(view.show_view_mode, v0_10_2::ShowViewMode::editMode);
     }},
    {"ViewSettingsWinOverFlatKeys", R"({"viewSettings": {"zoomLevel": 3}, "zoomLevel": 5, "currentWindow": "table"})",
     [](const v0_12_4::UserSettings& u) {
       // The two layouts are not mixed key by key: viewSettings lacks a window, yet the flat
       // "table" is ignored and the default applies.
       EXPECT_EQ(u.view_settings.zoom_level, 3.0);
       EXPECT_EQ(u.view_settings.current_window, v0_7_1::WindowType::pdf);
     }},
    {"NullViewSettingsAreDefaults", R"({"viewSettings": null, "zoomLevel": 5})",
     [](const v0_12_4::UserSettings& u) { EXPECT_EQ(u.view_settings, v0_12_2::ViewSettings{}); }},
    {"WidgetsStateBesideAWidgetsEntryIsIgnored",
     R"({"viewSettings": {"documentWindowStates": {"Widgets": {"x": 1, "y": 2, "width": 3, "height": 4, "isOpen": true}}, "widgetsWindowState": "junk"}})",
     [](const v0_12_4::UserSettings& u) {
       // The text "junk" would not do as a window state, but with a Widgets entry present it does
       // not fail the read.
       EXPECT_EQ(u.view_settings.document_window_states.at(DocumentWindowType::Widgets),
                 (DocumentWindowState{1, 2, 3, 4, true}));
     }},
    {"FallbacksThatNeverFail",
     R"({"performanceCueJumpPosition": 5, "performanceCueFollowMode": "sideways", "disableVerticalSnapping": "yes", "disableHorizontalSnapping": true})",
     [](const v0_12_4::UserSettings& u) {
       // The position is held between 0 and 1, so 5 becomes 1 and, in the next case, -1 becomes 0.
       // An unknown mode and a text in place of a flag fall back as well.
       EXPECT_EQ(u.performance_cue_jump_position, 1.0);
       EXPECT_EQ(u.performance_cue_follow_mode, v0_9_4::PerformanceCueFollowMode::alwaysFollow);
       EXPECT_FALSE(u.disable_vertical_snapping);
       EXPECT_TRUE(u.disable_horizontal_snapping);
     }},
    {"NegativeJumpPosition", R"({"performanceCueJumpPosition": -1})",
     [](const v0_12_4::UserSettings& u) { EXPECT_EQ(u.performance_cue_jump_position, 0.0); }},
    {"TextJumpPosition", R"({"performanceCueJumpPosition": "0.5"})",
     [](const v0_12_4::UserSettings& u) { EXPECT_EQ(u.performance_cue_jump_position, 0.0); }},
    {"MissingLayouts", "{}",
     [](const v0_12_4::UserSettings& u) {
       // The two layouts differ when missing: one gets a default set of widgets, the other stays
       // empty.
       EXPECT_EQ(u.performance_layout, v0_11_0::default_performance_layout());
       EXPECT_TRUE(u.widgets_window_layout.widgets.empty());
       EXPECT_EQ(u.pdf_export_settings.print_with_cues, v0_12_4::PrintCueOptions::landscapePages);
     }},
    {"NotAnObject", "[1, 2]",
     [](const v0_12_4::UserSettings& u) {
       // An array has none of the keys, so it reads like an empty object.
       EXPECT_EQ(u.view_settings, v0_12_2::ViewSettings{});
       EXPECT_EQ(u.performance_cue_follow_mode, v0_9_4::PerformanceCueFollowMode::alwaysFollow);
     }},
};

// The case names become part of the test names and must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, TolerantUserSettings, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(TolerantUserSettings, AValueItsReaderRefusesFailsTheUser) {
  // Unlike the jump position or the follow mode, these keys have no fallback: a wrong type in one
  // of them refuses the whole user.
  for (const char* text : {R"({"zoomLevel": "2"})", R"({"viewSettings": {"documentWindowStates": []}})",
                           R"({"viewSettings": {"cueCategoryVisibility": 3}})", R"({"performanceLayout": 5})"}) {
    EXPECT_FALSE(read_user<v0_12_4::UserSettings>(text)) << text;
  }
  // A whole number is still accepted where a fraction is possible; only the text form above is
  // refused.
  auto integer_zoom = read_user<v0_12_4::UserSettings>(R"({"zoomLevel": 3})");
  ASSERT_TRUE(integer_zoom);
  EXPECT_EQ(integer_zoom->view_settings.zoom_level, 3.0);
}

TEST(TolerantUserSettings, The0_12_2ReaderDefaultsToSeparateOddPages) {
  auto user = read_user<v0_12_2::UserSettings>("{}");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->pdf_export_settings.print_with_cues, v0_12_0::PrintCueOptions::seperatePageOdd);
}

}  // namespace
}  // namespace file_struct
