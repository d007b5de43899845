// Lookups in the generated tables: binary searches over sorted ranges.
#include <algorithm>

#include "util/unicode_tables.hpp"

namespace util::unicode {
namespace {

// The ranges must be sorted by first and must not overlap: the search finds the first range that
// starts after c, so only the range before it can hold c. With an empty table, or a c below the
// first range, the left test fails and std::prev is not evaluated.
bool in_ranges(std::span<const CodePointRange> ranges, char32_t c) {
  auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                [](char32_t value, const CodePointRange& r) { return value < r.first; });
  return after != ranges.begin() && c <= std::prev(after)->last;
}

}  // namespace

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return in_ranges(tables().white_space, c);
}

bool is_cased(char32_t c) { return in_ranges(tables().cased, c); }

bool is_case_ignorable(char32_t c) { return in_ranges(tables().case_ignorable, c); }

char32_t lowercase(char32_t c, const char** expansion) {
  *expansion = nullptr;
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  for (const LowercaseExpansion& e : tables().lowercase_expansions) {
    if (e.code_point == c) {
      *expansion = e.utf8;
      return c;
    }
  }
  const auto runs = tables().lowercase_runs;
  auto after = std::upper_bound(runs.begin(), runs.end(), c,
                                [](char32_t value, const LowercaseRun& r) { return value < r.first; });
  if (after == runs.begin()) return c;
  const LowercaseRun& run = *std::prev(after);
  // A stride above 1 skips code points: in a run with first 0x100, stride 2 and delta 1, 0x102
  // becomes 0x103, while 0x101 is at distance 1 and stays as it is.
  if (c > run.last || (c - run.first) % run.stride != 0) return c;
  return static_cast<char32_t>(static_cast<int32_t>(c) + run.delta);
}

}  // namespace util::unicode
