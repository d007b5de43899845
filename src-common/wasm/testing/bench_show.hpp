#pragma once
// The workload of the transform benchmark, the same natively and in
// WebAssembly: a show of many cues, and single cue edits through the show
// dispatcher, timed one by one.
#include <cstddef>
#include <string>
#include <vector>

#include "transforms/transform_call.hpp"

namespace transform_bench {

using transforms::Json;

// The show document of a new show with `cues` cues: ten to a page, each with
// notes, a description, a flag and a timer extension, every fourth with an
// arrow.
Json show_with_cues(size_t cues);

// The arguments of one edit of the cue at `index`: its notes (the nth
// version), or with `move` its position (which sorts the list).
Json cue_edit(const Json& show, size_t index, size_t n, bool move);

// Milliseconds of each of `count` edits of the middle cue through
// dispatch_show_transform, the document handed in and taken back each time.
std::vector<double> time_cue_edits(Json& show, size_t count, bool move);

// The median and the 90th percentile of `times`, as {"median", "p90"}.
Json summary(std::vector<double> times);

}  // namespace transform_bench
