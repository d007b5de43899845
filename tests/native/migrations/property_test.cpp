// Seeded random shows through the way down to 0.12.4 and back, and through
// the whole reference repair.
#include <gtest/gtest.h>

#include <algorithm>

#include "file_struct/migrations/reference_repair.hpp"
#include "migration_test_support.hpp"
#include "random_show.hpp"

namespace file_struct {
namespace {

constexpr uint32_t kSeeds = 150;

// What the 0.12.4 form cannot hold: destination shapes, the active settings
// section, OSC log widgets, and the order of extensions of different kinds.
ShowFile without_what_0_12_4_lacks(ShowFile show) {
  for (CueState& cue : show.cues) {
    cue.cue_destination_shape = CueDestinationShape::none;
    cue.cue_destination_strikethrough = false;
    std::stable_sort(cue.cue_extensions.begin(), cue.cue_extensions.end(),
                     [](const CueExtensionData& a, const CueExtensionData& b) {
                       // Kinds by name: clock, flag, osc, timer.
                       constexpr int rank[] = {1, 3, 2, 0};
                       return rank[a.index()] < rank[b.index()];
                     });
  }
  for (auto& [name, user] : show.user_settings_by_username) {
    user.active_settings_section.reset();
    for (PerformanceLayout* layout : {&user.performance_layout, &user.widgets_window_layout}) {
      std::erase_if(layout->widgets, [](const WidgetInstance& widget) {
        return std::holds_alternative<OscLogData>(widget.widget_type);
      });
    }
  }
  return show;
}

TEST(RandomShows, DowngradeThenUpgradeGivesTheSameShowBack) {
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    // A stopwatch of no timer would come back naming a new UUID.
    const ShowFile show = test_support::random_clean_show(seed, false);
    auto lowered = downgrade_for_sanitize(show);
    ASSERT_TRUE(lowered) << lowered.error();
    auto raised = upgrade_from_sanitize(std::move(lowered->first), lowered->second);
    ASSERT_TRUE(raised) << raised.error();
    EXPECT_SAME_SHOW(*raised, without_what_0_12_4_lacks(show));
  }
}

// A show found clean skips the way through the older forms, so that way
// must leave every such show as it is.
TEST(RandomShows, RepairOfACleanShowChangesNothing) {
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    ShowFile show = test_support::random_clean_show(seed);
    const ShowFile before = show;
    EXPECT_FALSE(references_need_repair(show));
    EXPECT_EQ(repair_through_older_forms(show).report, std::nullopt);
    EXPECT_SAME_SHOW(show, before);
    EXPECT_EQ(sanitize_references_with_report(show), std::nullopt);
    EXPECT_SAME_SHOW(show, before);
  }
}

}  // namespace
}  // namespace file_struct
