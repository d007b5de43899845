/*
 * Orders cues by where they sit on the pages. Each cue's "cuePosition" is first read into a plain
 * Placement, the indices are then merge sorted over those placements, and sort_cues moves the
 * elements to match. compare_cues_by_position applies the same comparison to a single pair.
 * Something other than an array gives an empty order and is left as it is.
 */
#include "transforms/show_state/cue_order.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "transforms/helpers.hpp"

namespace transforms::show_state {
namespace {

using helpers::obj_find;

struct Placement {
  double page;
  double x;
  double y;
};

double number_or_zero(const Json* value) { return value && value->is_number() ? value->get<double>() : 0.0; }

Placement placement_of(const Json& cue) {
  const Json* position = obj_find(cue, "cuePosition");
  if (!position) return {0, 0, 0};
  return {number_or_zero(obj_find(*position, "page")), number_or_zero(obj_find(*position, "x")),
          number_or_zero(obj_find(*position, "y"))};
}

int compare_placements(const Placement& a, const Placement& b) {
  if (a.page != b.page) return a.page < b.page ? -1 : 1;
  // With a.y = 700, a b.y of 680 differs by 20, so a comes first as the higher cue; a b.y of 685
  // differs by exactly 15 and still leaves the choice to x.
  const double dy = b.y - a.y;
  if (std::abs(dy) > kSameLineTolerance) return a.y > b.y ? -1 : 1;
  if (a.x != b.x) return a.x < b.x ? -1 : 1;
  return 0;
}

// Bottom-up merge sort of the indices 0..n-1: runs of 1, 2, 4 ... merged
// left to right, an element of the right run taken only when it compares
// before the left one. The pages' copy (cue_order.ts) is this same loop, so
// both halves make the same order even of an inconsistent comparison.
template <typename Compare>
std::vector<size_t> merge_sorted_indices(size_t n, const Compare& compare) {
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::vector<size_t> merged(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t low = 0; low < n; low += 2 * width) {
      const size_t middle = std::min(low + width, n);
      // Both ends are clamped to n: with n = 5 and width = 2 the last round has low = 4 and middle
      // = high = 5, so the right run is empty and the leftover index is just copied.
      const size_t high = std::min(low + 2 * width, n);
      size_t left = low;
      size_t right = middle;
      size_t out = low;
      while (left < middle && right < high)
        merged[out++] = compare(order[right], order[left]) < 0 ? order[right++] : order[left++];
      while (left < middle) merged[out++] = order[left++];
      while (right < high) merged[out++] = order[right++];
    }
    // The pass has filled all n slots of `merged`, so it becomes the order and the old buffer is
    // reused as scratch.
    order.swap(merged);
  }
  return order;
}

}  // namespace

int compare_cues_by_position(const Json& a, const Json& b) {
  return compare_placements(placement_of(a), placement_of(b));
}

std::vector<size_t> cue_order(const Json& cues) {
  if (!cues.is_array()) return {};
  std::vector<Placement> places;
  places.reserve(cues.size());
  for (const Json& cue : cues) places.push_back(placement_of(cue));
  return merge_sorted_indices(places.size(), [&](size_t a, size_t b) { return compare_placements(places[a], places[b]); });
}

void sort_cues(Json& cues) {
  if (!cues.is_array()) return;
  const std::vector<size_t> order = cue_order(cues);
  auto& list = cues.get_ref<Json::array_t&>();
  Json::array_t sorted;
  sorted.reserve(list.size());
  // The order is complete before this loop because it is worked out from the elements' positions;
  // each index occurs once in it, so no element is moved from twice.
  for (const size_t index : order) sorted.push_back(std::move(list[index]));
  list = std::move(sorted);
}

}  // namespace transforms::show_state
