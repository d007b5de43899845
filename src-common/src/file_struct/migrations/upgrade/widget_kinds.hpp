#pragma once
// Widgets of one older schema carried to a later one's kind list. Kinds are
// matched by name, so a kind keeps its meaning where a later schema inserts
// others before it; a stopwatch of a schema whose stopwatch names no timer
// shows timer 0.
#include "file_struct/older/widgets.hpp"

namespace file_struct::migrations {

template <class ToKind, class FromKind>
older::PerformanceLayout<ToKind> convert_layout(older::PerformanceLayout<FromKind> layout) {
  older::PerformanceLayout<ToKind> out;
  out.widgets.reserve(layout.widgets.size());
  for (auto& widget : layout.widgets) {
    ToKind kind{widget.widget_type.kind, std::nullopt};
    if (kind.kind == older::WidgetKind::stopwatch) {
      kind.stopwatch = widget.widget_type.stopwatch.value_or(v0_9_3::StopwatchData{0});
    }
    out.widgets.push_back({widget.id, kind, widget.position, widget.size});
  }
  return out;
}

}  // namespace file_struct::migrations
