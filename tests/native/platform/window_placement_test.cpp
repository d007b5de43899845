/*
 * Runs a table of window placements through `fit_to_work_areas` and compares the whole result,
 * position and size, with the expected one. The rows are values of one parameterised test, so they
 * run and fail separately. They cover clamping into an area, choosing between two areas, and input
 * that lacks a position or an area.
 */
#include "platform/window_placement.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using app::Position;
using app::Size;

// One 1600×900 screen with a 30-pixel panel at its top, and a second one to
// its right.
const Rect kLeft{{0, 30}, {1600, 870}};
const Rect kRight{{1600, 0}, {1280, 1024}};

struct Case {
  // Becomes part of the test's name, so it has to be unique and hold just letters, digits and
  // underscores.
  const char* name;
  Placement wanted;
  std::vector<Rect> areas;
  // Index into `areas`; it may lie past the end, as in the row that gives 4 with one area.
  std::size_t primary;
  Placement expected;
};

class FitToWorkAreas : public testing::TestWithParam<Case> {};

TEST_P(FitToWorkAreas, PlacesTheWindowInsideAWorkArea) {
  const Case& c = GetParam();
  EXPECT_EQ(fit_to_work_areas(c.wanted, c.areas, c.primary), c.expected);
}

// A corner is clamped so that the far edge still fits: for 800x600 in `kLeft` the largest x is 0 +
// 1600 - 800 = 800 and the largest y is 30 + 870 - 600 = 300.
INSTANTIATE_TEST_SUITE_P(
    Placements, FitToWorkAreas,
    testing::Values(
        Case{"inside_is_kept", {Position{100, 100}, {800, 600}}, {kLeft}, 0, {Position{100, 100}, {800, 600}}},
        Case{"past_the_bottom_right_moves_back", {Position{1400, 800}, {800, 600}}, {kLeft}, 0,
             {Position{800, 300}, {800, 600}}},
        Case{"above_the_panel_moves_below_it", {Position{10, 0}, {800, 600}}, {kLeft}, 0,
             {Position{10, 30}, {800, 600}}},
        Case{"far_off_goes_to_the_primary", {Position{9000, -7000}, {400, 300}}, {kLeft, kRight}, 1,
             {Position{2480, 0}, {400, 300}}},
        Case{"far_off_with_primary_out_of_range_takes_the_first", {Position{-9000, 9000}, {400, 300}}, {kLeft}, 4,
             {Position{0, 600}, {400, 300}}},
        Case{"too_large_shrinks_to_the_area", {Position{-50, -50}, {3000, 2000}}, {kLeft}, 0,
             {Position{0, 30}, {1600, 870}}},
        Case{"the_most_overlapped_monitor_wins", {Position{1500, 100}, {800, 600}}, {kLeft, kRight}, 0,
             {Position{1600, 100}, {800, 600}}},
        Case{"no_position_keeps_none_but_fits_the_size", {std::nullopt, {2000, 500}}, {kLeft, kRight}, 0,
             {std::nullopt, {1600, 500}}},
        Case{"no_monitors_changes_nothing", {Position{9000, 9000}, {800, 600}}, {}, 0,
             {Position{9000, 9000}, {800, 600}}},
        Case{"extreme_coordinates_do_not_overflow", {Position{2147483000, 2147483000}, {2000, 2000}}, {kLeft}, 0,
             {Position{0, 30}, {1600, 870}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
