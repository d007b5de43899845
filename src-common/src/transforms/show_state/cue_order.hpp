#pragma once
// The order the cue list is kept in, which the table view, the CSV export,
// performance mode and the out-of-order warning rely on. The pages keep the
// same order with the same comparison and the same sort (web: cue_order.ts);
// both are checked against one shared table of cases.
//
// The comparison, from each cue's "cuePosition":
// 1. The lower page first. Here a page, x or y that is missing or not a
//    number reads as 0 (the pages put a cue without a page last instead).
// 2. On one page, when the heights differ by more than 15 points the larger
//    y (higher on the page: y grows upwards) comes first.
// 3. Otherwise the smaller x comes first; equal x compares equal.
//
// The 15-point tolerance makes the comparison intransitive (cues 10 points
// apart whose x falls as they descend compare in a cycle), so the list is
// ordered by a bottom-up merge sort that finishes for any comparison and is
// stable: equal cues keep their previous order, and the order inside a cycle
// is what this one sort makes of it, in both halves alike.
#include <cstddef>
#include <vector>

#include "transforms/transform_call.hpp"

namespace transforms::show_state {

// Cues whose heights differ by at most this many points compare by x.
inline constexpr double kSameLineTolerance = 15.0;

// Negative when `a` comes before `b`, positive when after, 0 when equal.
int compare_cues_by_position(const Json& a, const Json& b);

// The cue order of `cues` (a JSON array) as indices into it.
std::vector<size_t> cue_order(const Json& cues);

// Puts the array's elements into cue order; anything but an array is left.
void sort_cues(Json& cues);

}  // namespace transforms::show_state
