#pragma once
// Moments at which a large request or event passes the stages of its road
// through the core (received, decoded, imported, sent on...), on the wall
// clock that pages read too, so that a benchmark can lay them beside the
// pages' own. Nothing is kept until `keep_stage_marks` (the automation flag
// turns it on), and then only for bodies of `kMarkedBytes` or more: a mark
// costs one atomic load otherwise. Usable from any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace logging {

inline constexpr uint64_t kMarkedBytes = uint64_t(256) << 10;

struct StageMark {
  std::string stage;
  double at_ms = 0;  // milliseconds since the Unix epoch
  uint64_t bytes = 0;
};

void keep_stage_marks();
bool stage_marks_kept();
void mark_stage(std::string_view stage, uint64_t bytes);
// The marks kept so far, oldest first; the store is empty afterwards.
std::vector<StageMark> take_stage_marks();

// The program's start, from main() until its first windows and pages show
// (settings read, runtime up, GTK and the web context, windows built...):
// always kept, since there are few (the first `kMaxStartMarks`), and logged
// at debug level as milliseconds since the process began.
inline constexpr size_t kMaxStartMarks = 128;
void mark_start(std::string_view stage);
// Every start mark so far, oldest first (the store keeps them).
std::vector<StageMark> start_marks();

}  // namespace logging
