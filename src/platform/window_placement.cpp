/*
 * Picks one work area for a window, shrinks the window to it, then shifts it inside. The area is
 * picked by the wanted size, but the position is clamped with the shrunk size, so the shrinking
 * must come first. No state is kept between calls.
 */
#include "platform/window_placement.hpp"

#include <algorithm>

namespace platform {
namespace {

// Sums in long long, since an edge or a product can exceed int; areas that merely touch give 0.
long long overlap_area(const Rect& a, const Rect& b) {
  const long long left = std::max<long long>(a.origin.x, b.origin.x);
  const long long top = std::max<long long>(a.origin.y, b.origin.y);
  const long long right = std::min<long long>(static_cast<long long>(a.origin.x) + a.size.width,
                                              static_cast<long long>(b.origin.x) + b.size.width);
  const long long bottom = std::min<long long>(static_cast<long long>(a.origin.y) + a.size.height,
                                               static_cast<long long>(b.origin.y) + b.size.height);
  return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

const Rect& chosen_area(const Placement& wanted, const std::vector<Rect>& work_areas, std::size_t primary) {
  // Needs a non-empty list, which the caller checks; an out-of-range index means the first area.
  const Rect& fallback = work_areas[primary < work_areas.size() ? primary : 0];
  if (!wanted.position) return fallback;
  const Rect window{*wanted.position, wanted.size};
  const Rect* best = &fallback;
  long long best_overlap = 0;
  for (const Rect& area : work_areas) {
    const long long overlap = overlap_area(window, area);
    // Strictly greater, so the earlier area wins a tie and no overlap keeps the fallback.
    if (overlap > best_overlap) {
      best = &area;
      best_overlap = overlap;
    }
  }
  return *best;
}

// The start of a span of `length` inside [area_start, area_start + area_length).
int clamp_start(int start, int length, int area_start, int area_length) {
  // For length 800 in an area from 0 to 1920, last is 1120: start 1500 becomes 1120 and -50
  // becomes 0. The max keeps last from falling below area_start, which std::clamp requires.
  const int last = area_start + std::max(0, area_length - length);
  return std::clamp(start, area_start, last);
}

}  // namespace

Placement fit_to_work_areas(const Placement& wanted, const std::vector<Rect>& work_areas, std::size_t primary) {
  if (work_areas.empty()) return wanted;
  const Rect& area = chosen_area(wanted, work_areas, primary);
  Placement fitted = wanted;
  fitted.size.width = std::min(wanted.size.width, area.size.width);
  fitted.size.height = std::min(wanted.size.height, area.size.height);
  if (wanted.position) {
    fitted.position = app::Position{
        clamp_start(wanted.position->x, fitted.size.width, area.origin.x, area.size.width),
        clamp_start(wanted.position->y, fitted.size.height, area.origin.y, area.size.height)};
  }
  return fitted;
}

}  // namespace platform
