#pragma once
// Performance widgets of schemas 0.7.1 to 0.12.4. Every schema keeps the
// widget and layout records and changes only the list of widget kinds, so a
// version's widget records are these templates over its kind list.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "file_struct/json_io/enumeration.hpp"
#include "file_struct/older/kept_v0_9.hpp"
#include "file_struct/older/reused_current.hpp"

namespace file_struct::older {

// Every widget kind that any older schema knows, in the order of the last of
// them (0.11.0). A schema's own list may leave kinds out.
enum class WidgetKind : uint8_t {
  goButton,
  backButton,
  goButtonPair,
  stopwatch,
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

// The tags of all kinds, indexed by WidgetKind.
inline constexpr std::string_view kWidgetKindTags[] = {
    "goButton",        "backButton",           "goButtonPair",    "stopwatch",          "digitalClock",
    "nextPageButton",  "previousPageButton",   "pageButtonPair",  "lastCompleteCue",    "lastCompleteCuesList",
    "nextUpcomingCue", "nextUpcomingCuesList", "flaggedCuesList", "collaborationUsers", "timerList",
};

// One schema's widget kinds: its tags in declared order, and whether its
// stopwatch names a timer (0.9.3 on) or is a plain tag (0.7.1).
struct WidgetCatalogue {
  std::span<const std::string_view> tags;
  bool stopwatch_names_timer;
};

// 0.7.1 to 0.9.2: seven kinds; 0.9.3 puts the digital clock after the
// stopwatch; later schemas append. The later lists are prefixes of the tags
// of all kinds.
inline constexpr std::string_view kWidgetTagsV0_7_1[] = {
    "goButton", "backButton", "goButtonPair", "stopwatch", "nextPageButton", "previousPageButton", "pageButtonPair"};
inline constexpr WidgetCatalogue kWidgetsV0_7_1{kWidgetTagsV0_7_1, false};
inline constexpr WidgetCatalogue kWidgetsV0_9_3{std::span(kWidgetKindTags).first(8), true};
inline constexpr WidgetCatalogue kWidgetsV0_9_5{std::span(kWidgetKindTags).first(13), true};
inline constexpr WidgetCatalogue kWidgetsV0_10_0{std::span(kWidgetKindTags).first(14), true};
inline constexpr WidgetCatalogue kWidgetsV0_11_0{std::span(kWidgetKindTags).first(15), true};

// A widget's kind. `stopwatch` holds the timer of a stopwatch in schemas
// whose stopwatch names one, and is empty otherwise.
template <const WidgetCatalogue& catalogue>
struct WidgetType {
  WidgetKind kind = WidgetKind::goButton;
  std::optional<v0_9_3::StopwatchData> stopwatch;
  bool operator==(const WidgetType&) const = default;
};

namespace widget_kinds {

WidgetKind kind_of_tag(std::string_view tag);
size_t index_in(const WidgetCatalogue& catalogue, WidgetKind kind);
bool has_content(const WidgetCatalogue& catalogue, size_t index);

}  // namespace widget_kinds

template <const WidgetCatalogue& catalogue>
const json_io::Tagged<WidgetType<catalogue>>& describe(json_io::Type<WidgetType<catalogue>>) {
  using W = WidgetType<catalogue>;
  struct Functions {
    static bool has_content(size_t index) { return widget_kinds::has_content(catalogue, index); }
    static void set_unit(size_t index, W& out) {
      out.kind = widget_kinds::kind_of_tag(catalogue.tags[index]);
      out.stopwatch.reset();
    }
    static bool read_content(size_t index, json_io::Source& source, W& out) {
      out.kind = widget_kinds::kind_of_tag(catalogue.tags[index]);
      return json_io::read_next(source, out.stopwatch.emplace());
    }
    static size_t index_of(const W& value) { return widget_kinds::index_in(catalogue, value.kind); }
    static void write_content(json_io::Sink& sink, const W& value) {
      json_io::write_one(sink, value.stopwatch.value_or(v0_9_3::StopwatchData{}));
    }
  };
  static constexpr json_io::Tagged<W> tagged{catalogue.tags,       &Functions::has_content,
                                             &Functions::set_unit, &Functions::read_content,
                                             &Functions::index_of, &Functions::write_content};
  return tagged;
}

template <class Kind>
struct WidgetInstance {
  int32_t id = 0;
  Kind widget_type{};
  v0_7_1::WidgetPosition position{};
  v0_7_1::WidgetSize size{};
  bool operator==(const WidgetInstance&) const = default;
};

template <class Kind>
const json_io::Record<WidgetInstance<Kind>>& describe(json_io::Type<WidgetInstance<Kind>>) {
  using R = WidgetInstance<Kind>;
  using F = json_io::Field<R>;
  static constexpr F fields[] = {
      F::template required<&R::id>("id"),
      F::template required<&R::widget_type>("widgetType"),
      F::template required<&R::position>("position"),
      F::template required<&R::size>("size"),
  };
  static constexpr json_io::Record<R> record{"WidgetInstance", fields};
  return record;
}

template <class Kind>
struct PerformanceLayout {
  std::vector<WidgetInstance<Kind>> widgets;
  bool operator==(const PerformanceLayout&) const = default;
};

template <class Kind>
const json_io::Record<PerformanceLayout<Kind>>& describe(json_io::Type<PerformanceLayout<Kind>>) {
  using R = PerformanceLayout<Kind>;
  using F = json_io::Field<R>;
  static constexpr F fields[] = {F::template required<&R::widgets>("widgets")};
  static constexpr json_io::Record<R> record{"PerformanceLayout", fields};
  return record;
}

// The two widgets of a default layout (schemas whose stopwatch names a
// timer): a GO button pair at the bottom right and a stopwatch on timer 0 at
// the top right.
template <class Kind>
PerformanceLayout<Kind> default_performance_layout() {
  using v0_7_1::HorizontalAnchor;
  using v0_7_1::VerticalAnchor;
  PerformanceLayout<Kind> layout;
  layout.widgets.push_back({1,
                            Kind{WidgetKind::goButtonPair, std::nullopt},
                            {HorizontalAnchor::right, VerticalAnchor::bottom, 330.0f, 280.0f},
                            {300.0f, 200.0f}});
  layout.widgets.push_back({2,
                            Kind{WidgetKind::stopwatch, v0_9_3::StopwatchData{0}},
                            {HorizontalAnchor::right, VerticalAnchor::top, 250.0f, 50.0f},
                            {0.0f, 0.0f}});
  return layout;
}

}  // namespace file_struct::older
