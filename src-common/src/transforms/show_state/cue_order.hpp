#pragma once
// The order the cue list is kept in, which the table view, the CSV export,
// performance mode and the out-of-order warning rely on. The pages keep the
// same order with the same rule (web: cue_order.ts), checked against this
// one on a shared table of cases.
//
// The rule, from each cue's "cuePosition":
// 1. Pages ascend. A cue whose page is not a number (or that has no
//    position) comes after every cue that has one.
// 2. On one page the cues form rows from the top down (y grows upwards, so
//    the larger y is higher): the highest cue not yet placed opens a row, and
//    every cue at most 15 points below it joins that row. A coordinate that
//    is not a number counts as 0.
// 3. Rows come from the top down; within a row the smaller x comes first;
//    cues still equal keep their previous order.
//
// Where cues sit on clearly separate lines (every two cues either within 15
// points of each other's height or further apart, consistently) this is
// exactly "the larger y first, unless the heights differ by at most 15, then
// the smaller x first". Unlike that pairwise comparison, which is not
// transitive when cues are chained less than 15 points apart, the rows give
// every cue one key, so sorting is well defined for any positions.
#include <cstddef>
#include <vector>

#include "transforms/transform_call.hpp"

namespace transforms::show_state {

// Cues whose heights differ by at most this many points share a row.
inline constexpr double kSameRowTolerance = 15.0;

// The cue order of `cues` (a JSON array) as indices into it.
std::vector<size_t> cue_order(const Json& cues);

// Puts the array's elements into cue order; anything but an array is left.
void sort_cues(Json& cues);

}  // namespace transforms::show_state
