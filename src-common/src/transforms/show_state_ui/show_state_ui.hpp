#pragma once
// The forty-one show-interface transforms: widget layouts, cue categories,
// warnings, the default user, timer and destination definitions, and one
// user's view and export settings.
#include <span>

#include "transforms/transform_call.hpp"

namespace transforms::show_state_ui {

std::span<const TransformRow> show_ui_transforms();

// The rows by concern, in table order.
std::span<const TransformRow> widget_transforms();
std::span<const TransformRow> category_transforms();
std::span<const TransformRow> definition_transforms();
std::span<const TransformRow> view_settings_transforms();

}  // namespace transforms::show_state_ui
