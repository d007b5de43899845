// Repair of dangling references in a current show.
#include "file_struct/migrations/reference_repair.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "file_struct/migrations/uuid_v7.hpp"
#include "migration_test_support.hpp"

namespace file_struct {
namespace {

using test_support::clean_show;

// Breaks references in a show that starts out consistent, runs the repair and compares the result
// with a copy taken after the break. The repair edits the show in place and answers with a report
// text when it changed something, so an absent report has to go with an unchanged show. The
// parameterized cases share one test body, which repairs a second time to prove that the result is
// stable. The tests at the end cover a show without categories and a repair that is given up
// because a conversion fails.
const CueCategoryId kLighting = CueCategoryId::from_literal("018f0000-0000-7000-8000-0000000000a1");
const CueCategoryId kSound = CueCategoryId::from_literal("018f0000-0000-7000-8000-0000000000a2");
const TimerId kInterval = TimerId::from_literal("018f0000-0000-7000-8000-0000000000b2");
const NetworkDestinationId kSoundDesk = NetworkDestinationId::from_literal("018f0000-0000-7000-8000-0000000000d2");

// Counts just the extensions that hold a T: the short-circuit keeps n from dropping on other
// kinds, so n = 1 in a list of timer, OSC, timer gives the third entry. The result refers into the
// vector passed in, which cannot be const; checks on a const show therefore copy its extensions
// first.
template <class T>
T& nth_of(std::vector<CueExtensionData>& extensions, size_t n) {
  for (CueExtensionData& extension : extensions) {
    if (auto* data = std::get_if<T>(&extension); data && n-- == 0) return *data;
  }
  throw std::out_of_range("no such extension");
}

TEST(ReferenceRepair, CleanShowComesBackEqualWithoutReport) {
  ShowFile show = clean_show();
  const ShowFile before = show;
  EXPECT_EQ(sanitize_references_with_report(show), std::nullopt);
  EXPECT_SAME_SHOW(show, before);
}

TEST(ReferenceRepair, EmptyShowComesBackUnchanged) {
  ShowFile show = test_support::show_from_text(
      R"({"cues": [], "cueCategories": [], "settings": {"cueScale": 1, "cueDestinationScale": 1,
          "independantNumbersForCueCategories": true, "networkDestinations": [], "timers": []}})");
  // The text names no user, yet reading it yields one user entry. The snapshot is taken after
  // that, so the comparison covers just what the repair does.
  ASSERT_EQ(show.user_settings_by_username.size(), 1u);
  const ShowFile before = show;
  EXPECT_EQ(sanitize_references_with_report(show), std::nullopt);
  EXPECT_SAME_SHOW(show, before);
}

// break_show runs before the snapshot, so the second argument of check is the broken show, not the
// clean one. Comparing with it proves that a value went through the repair untouched.
struct DanglingCase {
  const char* name;
  std::function<void(ShowFile&)> break_show;
  std::function<void(const ShowFile& repaired, const ShowFile& before)> check;
};

class DanglingReference : public testing::TestWithParam<DanglingCase> {};

TEST_P(DanglingReference, IsRepairedAndReported) {
  ShowFile show = clean_show();
  GetParam().break_show(show);
  const ShowFile before = show;
  // The expected text is the same for each case: the report tells that something was repaired, not
  // which reference.
  EXPECT_EQ(sanitize_references_with_report(show), std::string(kReferenceRepairReport));
  GetParam().check(show, before);
  // A second repair finds nothing left to do.
  ShowFile again = show;
  EXPECT_EQ(sanitize_references_with_report(again), std::nullopt);
  EXPECT_SAME_SHOW(again, show);
}

const DanglingCase kDanglingCases[] = {
    {"TimerExtensionOfDeletedTimer", [](ShowFile& s) { s.settings.timers.pop_back(); },
     [](const ShowFile& r, const ShowFile& b) {
       auto extensions = r.cues[0].cue_extensions;
       EXPECT_EQ(nth_of<TimerExtensionData>(extensions, 0).timer_id, fixed_ids::default_timer);
       EXPECT_EQ(nth_of<TimerExtensionData>(extensions, 1).timer_id, fixed_ids::default_timer);
       EXPECT_EQ(nth_of<TimerExtensionData>(extensions, 1).display_time, 1234);
       // Widget layouts come back as they were, stopwatch of the deleted timer included.
       EXPECT_EQ(r.user_settings_by_username.at("__default__").performance_layout,
                 b.user_settings_by_username.at("__default__").performance_layout);
     }},
    {"EveryTimerExtensionWithoutTimers", [](ShowFile& s) { s.settings.timers.clear(); },
     [](const ShowFile& r, const ShowFile&) {
       auto extensions = r.cues[0].cue_extensions;
       EXPECT_EQ(nth_of<TimerExtensionData>(extensions, 0).timer_id, fixed_ids::default_timer);
       EXPECT_EQ(nth_of<TimerExtensionData>(extensions, 1).timer_id, fixed_ids::default_timer);
       // The list stays empty although both extensions now name the default timer. As the shared
       // test body expects no report from a second repair, that id has to count as valid without
       // an entry in the list.
       EXPECT_TRUE(r.settings.timers.empty());
     }},
    {"OscExtensionOfDeletedDestination",
     [](ShowFile& s) { s.settings.network_destinations.erase(s.settings.network_destinations.begin()); },
     [](const ShowFile& r, const ShowFile&) {
       auto extensions = r.cues[0].cue_extensions;
       const auto& osc = nth_of<OscExtensionData>(extensions, 0);
       // The id becomes empty although another destination is still there to choose; the text to
       // send survives.
       EXPECT_EQ(osc.network_destination_id, std::nullopt);
       EXPECT_EQ(osc.send_string, "/eos/go 1");
       EXPECT_EQ(r.settings.network_destinations.at(0).id, kSoundDesk);
     }},
    {"CueOfDeletedCategory",
     [](ShowFile& s) {
       s.cue_categories.erase(s.cue_categories.begin());
       // The users' entries for this category go too. Otherwise the visibility maps would need
       // repair as well, and the report would not prove that the cues' category was noticed.
       for (auto& [name, user] : s.user_settings_by_username)
         user.view_settings.cue_category_visibility.erase(kLighting);
     },
     [](const ShowFile& r, const ShowFile&) {
       EXPECT_EQ(r.cues[0].cue_category, kSound);
       EXPECT_EQ(r.cues[2].cue_category, kSound);
     }},
    {"LinkToDeletedCue",
     [](ShowFile& s) {
       s.cues.erase(s.cues.begin());
       s.cues.pop_back();
     },
     [](const ShowFile& r, const ShowFile& b) {
       // Of three cues the middle one is left, so r.cues[0] is the former cues[1], whose link
       // target is gone. The link is cleared while its shape and strikethrough stay.
       ASSERT_EQ(r.cues.size(), 1u);
       EXPECT_EQ(r.cues[0].cue_destination, std::nullopt);
       EXPECT_EQ(r.cues[0].cue_destination_shape, b.cues[0].cue_destination_shape);
       EXPECT_TRUE(r.cues[0].cue_destination_strikethrough);
     }},
    {"LinkToItself", [](ShowFile& s) { s.cues[1].cue_destination = CueIdDestination{s.cues[1].id}; },
     [](const ShowFile& r, const ShowFile&) {
       EXPECT_EQ(r.cues[1].cue_destination, std::nullopt);
       EXPECT_TRUE(r.cues[0].cue_destination.has_value());
     }},
    {"VisibilityLackingACategory",
     [](ShowFile& s) { s.user_settings_by_username.at("Sam").view_settings.cue_category_visibility.erase(kSound); },
     [](const ShowFile& r, const ShowFile&) {
       const auto& visibility = r.user_settings_by_username.at("Sam").view_settings.cue_category_visibility;
       EXPECT_EQ(visibility.at(kSound), CueCategoryVisibility::visible);
       // This value differs from the one filled in for Sam, so it shows that entries already
       // present are not reset.
       EXPECT_EQ(r.user_settings_by_username.at("__default__").view_settings.cue_category_visibility.at(kLighting),
                 CueCategoryVisibility::skipped);
     }},
    {"VisibilityOfDeletedCategory",
     [](ShowFile& s) {
       auto& visibility = s.user_settings_by_username.at("Sam").view_settings.cue_category_visibility;
       visibility[CueCategoryId::from_literal("018f0000-0000-7000-8000-0000000000ee")] = CueCategoryVisibility::hidden;
     },
     [](const ShowFile& r, const ShowFile&) {
       EXPECT_EQ(r.user_settings_by_username.at("Sam").view_settings.cue_category_visibility.size(), 2u);
     }},
    {"TwoCuesWithOneId", [](ShowFile& s) { s.cues[2].id = s.cues[0].id; },
     [](const ShowFile& r, const ShowFile& b) {
       // Both carry the annotations and extensions of the later one.
       EXPECT_EQ(r.cues[0].cue_extensions, b.cues[2].cue_extensions);
       EXPECT_EQ(r.cues[0].cue_destination_strikethrough, b.cues[2].cue_destination_strikethrough);
       EXPECT_EQ(r.cues[2].cue_extensions, b.cues[2].cue_extensions);
       // The first cue keeps its own number, so the two cues are neither merged nor swapped.
       EXPECT_EQ(r.cues[0].cue_number, "1");
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, DanglingReference, testing::ValuesIn(kDanglingCases),
                         [](const testing::TestParamInfo<DanglingCase>& info) { return info.param.name; });

TEST(ReferenceRepair, WithoutCategoriesACueKeepsADanglingCategory) {
  ShowFile show = clean_show();
  show.cue_categories.clear();
  for (auto& [name, user] : show.user_settings_by_username) user.view_settings.cue_category_visibility.clear();
  const CueCategoryId dangling = show.cues[0].cue_category;
  EXPECT_EQ(sanitize_references_with_report(show), std::string(kReferenceRepairReport));
  EXPECT_NE(show.cues[0].cue_category, dangling);
  // The new ids are not shared: each of these two cues ends up with a different one.
  EXPECT_NE(show.cues[0].cue_category, show.cues[1].cue_category);
  // Index 14 is the version digit of the text form, after 8 + 1 + 4 + 1 characters, so a 7 there
  // marks a version 7 UUID.
  EXPECT_EQ(show.cues[0].cue_category.to_string()[14], '7');
}

TEST(ReferenceRepair, ConversionFaultLeavesTheShowAsItCameAndIsLogged) {
  // Static storage lets the logger lambda reach the list without a capture; clearing it keeps
  // repeated runs in one process apart.
  static std::vector<std::string> logged;
  logged.clear();
  set_reference_repair_fault_logger([](std::string_view message) { logged.emplace_back(message); });
  ShowFile show = clean_show();
  show.settings.timers.pop_back();         // something to repair
  show.cues[1].cue_position.x = INFINITY;  // which the 0.12.4 form cannot read back
  const ShowFile before = show;
  // The missing timer alone would bring a report. No report here means the repair was given up,
  // the same answer as for a clean show, so the log is what tells the two apart.
  EXPECT_EQ(sanitize_references_with_report(show), std::nullopt);
  EXPECT_SAME_SHOW(show, before);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].rfind("downgraded show file deserializes: ", 0), 0u) << logged[0];

  // The checked form carries the difference in its result: no report, but internal_fault is set.
  const ReferenceRepairOutcome outcome = sanitize_references_checked(show);
  EXPECT_EQ(outcome.report, std::nullopt);
  EXPECT_TRUE(outcome.internal_fault.has_value());
  sanitize_references(show);
  EXPECT_SAME_SHOW(show, before);
  set_reference_repair_fault_logger(nullptr);
}

}  // namespace
}  // namespace file_struct
