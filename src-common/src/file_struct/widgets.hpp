#pragma once
// Widgets of the performance view and of the widgets window: buttons, clocks,
// stopwatches, cue lists and logs, each anchored to two edges of the window.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "file_struct/ids.hpp"
#include "file_struct/json_io/enumeration.hpp"

namespace file_struct {

enum class HorizontalAnchor : uint8_t { left, right };
const json_io::UnitEnum<HorizontalAnchor>& describe(json_io::Type<HorizontalAnchor>);

enum class VerticalAnchor : uint8_t { top, bottom };
const json_io::UnitEnum<VerticalAnchor>& describe(json_io::Type<VerticalAnchor>);

// Distances in CSS pixels from the anchored edges to the widget's top-left
// corner.
struct WidgetPosition {
  HorizontalAnchor horizontal_anchor = HorizontalAnchor::left;
  VerticalAnchor vertical_anchor = VerticalAnchor::top;
  float x = 0;
  float y = 0;
  bool operator==(const WidgetPosition&) const = default;
};
const json_io::Record<WidgetPosition>& describe(json_io::Type<WidgetPosition>);

struct WidgetSize {
  float width = 0;
  float height = 0;
  bool operator==(const WidgetSize&) const = default;
};
const json_io::Record<WidgetSize>& describe(json_io::Type<WidgetSize>);

struct StopwatchData {
  TimerId timer_id;
  bool operator==(const StopwatchData&) const = default;
};
const json_io::Record<StopwatchData>& describe(json_io::Type<StopwatchData>);

enum class OscLogMode : uint8_t { incoming, outgoing };
const json_io::UnitEnum<OscLogMode>& describe(json_io::Type<OscLogMode>);

struct OscLogData {
  OscLogMode mode = OscLogMode::incoming;
  bool operator==(const OscLogData&) const = default;
};
const json_io::Record<OscLogData>& describe(json_io::Type<OscLogData>);

// The fourteen widget kinds that carry no data.
enum class PlainWidget : uint8_t {
  goButton,
  backButton,
  goButtonPair,
  digitalClock,
  nextPageButton,
  previousPageButton,
  pageButtonPair,
  lastCompleteCue,
  lastCompleteCuesList,
  nextUpcomingCue,
  nextUpcomingCuesList,
  flaggedCuesList,
  collaborationUsers,
  timerList,
};

// What a widget is: a plain kind, a stopwatch of one timer, or an OSC log.
using WidgetType = std::variant<PlainWidget, StopwatchData, OscLogData>;

struct WidgetInstance {
  std::string id;  // plain text, unique within its layout by convention only
  WidgetType widget_type = PlainWidget::goButton;
  WidgetPosition position;
  WidgetSize size;
  bool operator==(const WidgetInstance&) const = default;
};
const json_io::Record<WidgetInstance>& describe(json_io::Type<WidgetInstance>);

// Widgets in drawing order: later ones are drawn over earlier ones.
struct PerformanceLayout {
  std::vector<WidgetInstance> widgets = default_widgets();
  bool operator==(const PerformanceLayout&) const = default;

  // The GO button pair and the stopwatch of the default timer.
  static std::vector<WidgetInstance> default_widgets();
  static PerformanceLayout empty() { return PerformanceLayout{{}}; }
};
const json_io::Record<PerformanceLayout>& describe(json_io::Type<PerformanceLayout>);

}  // namespace file_struct

namespace file_struct::json_io {
const Tagged<WidgetType>& describe(Type<WidgetType>);
}  // namespace file_struct::json_io
