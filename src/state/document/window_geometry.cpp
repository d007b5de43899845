/*
 * Converts physical window geometry to logical units and folds each sighting of a window into the
 * window-state map, which keeps the last known geometry of closed windows.
 */
#include "state/document/window_geometry.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace document_state {

namespace {

template <class T>
T rounded_clamped(double value) {
  // The bounds are tested before the cast because converting an out-of-range double to an integer
  // is undefined. An x of 101 at scale 2 gives 50.5, stored as 51.
  const double rounded = std::round(value);  // halves away from zero
  if (rounded <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(rounded);
}

}  // namespace

std::optional<DocumentWindowState> logical_window_state(const app::WindowGeometry& geometry) {
  const double scale = geometry.scale_factor;
  // Written as a negation so that a NaN scale is rejected too.
  if (!(scale > 0)) return std::nullopt;
  return DocumentWindowState{
      rounded_clamped<std::int32_t>(geometry.outer_position.x / scale),
      rounded_clamped<std::int32_t>(geometry.outer_position.y / scale),
      rounded_clamped<std::uint32_t>(geometry.inner_size.width / scale),
      rounded_clamped<std::uint32_t>(geometry.inner_size.height / scale),
      true,
  };
}

void record_window_sighting(WindowStates& states, DocumentWindowType kind, const WindowSighting& sighting) {
  if (const auto* geometry = std::get_if<app::WindowGeometry>(&sighting)) {
    // Geometry with an unusable scale falls through and is treated like an unreadable window.
    if (auto state = logical_window_state(*geometry)) {
      states[kind] = *state;
      return;
    }
  }
  auto entry = states.find(kind);
  if (entry == states.end()) return;
  entry->second.is_open = !std::holds_alternative<WindowAbsent>(sighting);
}

}  // namespace document_state
