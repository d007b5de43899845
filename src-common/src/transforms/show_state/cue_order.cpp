#include "transforms/show_state/cue_order.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "transforms/helpers.hpp"

namespace transforms::show_state {
namespace {

using helpers::obj_find;

struct Placement {
  double page;
  double x;
  double y;
  size_t row = 0;
};

double finite_number(const Json* value, double otherwise) {
  if (!value || !value->is_number()) return otherwise;
  const double number = value->get<double>();
  return std::isfinite(number) ? number : otherwise;
}

Placement placement_of(const Json& cue) {
  const Json* position = obj_find(cue, "cuePosition");
  const Json* page = position ? obj_find(*position, "page") : nullptr;
  return {finite_number(page, std::numeric_limits<double>::infinity()),
          finite_number(position ? obj_find(*position, "x") : nullptr, 0.0),
          finite_number(position ? obj_find(*position, "y") : nullptr, 0.0)};
}

}  // namespace

std::vector<size_t> cue_order(const Json& cues) {
  std::vector<size_t> order;
  if (!cues.is_array()) return order;
  std::vector<Placement> places;
  places.reserve(cues.size());
  for (const Json& cue : cues) places.push_back(placement_of(cue));
  order.resize(places.size());
  std::iota(order.begin(), order.end(), size_t{0});

  // Rows: down each page from its highest cue.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (places[a].page != places[b].page) return places[a].page < places[b].page;
    if (places[a].y != places[b].y) return places[a].y > places[b].y;
    return a < b;
  });
  size_t row = 0;
  double anchor_page = 0;
  double anchor_y = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    Placement& place = places[order[i]];
    if (i == 0 || place.page != anchor_page || anchor_y - place.y > kSameRowTolerance) {
      if (i > 0) ++row;
      anchor_page = place.page;
      anchor_y = place.y;
    }
    place.row = row;
  }

  // Rows from the top down, then left to right, then as they were.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (places[a].row != places[b].row) return places[a].row < places[b].row;
    if (places[a].x != places[b].x) return places[a].x < places[b].x;
    return a < b;
  });
  return order;
}

void sort_cues(Json& cues) {
  if (!cues.is_array()) return;
  const std::vector<size_t> order = cue_order(cues);
  auto& list = cues.get_ref<Json::array_t&>();
  Json::array_t sorted;
  sorted.reserve(list.size());
  for (const size_t index : order) sorted.push_back(std::move(list[index]));
  list = std::move(sorted);
}

}  // namespace transforms::show_state
