/*
 * Joins the cue rows and then the settings rows into one table, built on the first call and kept
 * afterwards.
 */
#include "transforms/show_state/show_state.hpp"

namespace transforms::show_state {

std::span<const TransformRow> show_transforms() {
  static const std::vector<TransformRow> table = [] {
    std::vector<TransformRow> rows;
    for (const auto part : {cue_transforms(), settings_transforms()}) rows.insert(rows.end(), part.begin(), part.end());
    return rows;
  }();
  return table;
}

}  // namespace transforms::show_state
