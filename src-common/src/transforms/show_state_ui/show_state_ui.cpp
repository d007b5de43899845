/*
 * Joins the four tables, in the order they are named below, into one vector on the first call;
 * being static, it keeps the returned span valid.
 */
#include "transforms/show_state_ui/show_state_ui.hpp"

#include <vector>

namespace transforms::show_state_ui {

std::span<const TransformRow> show_ui_transforms() {
  static const std::vector<TransformRow> table = [] {
    std::vector<TransformRow> rows;
    for (const auto part : {widget_transforms(), category_transforms(), definition_transforms(),
                            view_settings_transforms()}) {
      rows.insert(rows.end(), part.begin(), part.end());
    }
    return rows;
  }();
  return table;
}

}  // namespace transforms::show_state_ui
