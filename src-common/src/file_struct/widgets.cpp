/*
 * Describes widgets and performance layouts to the JSON layer and supplies the default layout. The
 * records nest: a layout holds widget instances, and each instance holds a type, a position and a
 * size. The type is a variant, so it needs more than a field table: a list of tags and five
 * functions translate between a tag's index and the variant's alternatives. Plain kinds are told
 * by their tag alone, while stopwatches and OSC logs also read and write a content record.
 */
#include "file_struct/widgets.hpp"

namespace file_struct {

const json_io::UnitEnum<HorizontalAnchor>& describe(json_io::Type<HorizontalAnchor>) {
  // Tags pair with enumerators by position, here and in the other enum tables of this file.
  static constexpr std::string_view tags[] = {"left", "right"};
  static constexpr json_io::UnitEnum<HorizontalAnchor> e{tags};
  return e;
}

const json_io::UnitEnum<VerticalAnchor>& describe(json_io::Type<VerticalAnchor>) {
  static constexpr std::string_view tags[] = {"top", "bottom"};
  static constexpr json_io::UnitEnum<VerticalAnchor> e{tags};
  return e;
}

const json_io::Record<WidgetPosition>& describe(json_io::Type<WidgetPosition>) {
  using F = json_io::Field<WidgetPosition>;
  static constexpr F fields[] = {
      F::required<&WidgetPosition::horizontal_anchor>("horizontalAnchor"),
      F::required<&WidgetPosition::vertical_anchor>("verticalAnchor"),
      F::required<&WidgetPosition::x>("x"),
      F::required<&WidgetPosition::y>("y"),
  };
  static constexpr json_io::Record<WidgetPosition> record{"WidgetPosition", fields};
  return record;
}

const json_io::Record<WidgetSize>& describe(json_io::Type<WidgetSize>) {
  using F = json_io::Field<WidgetSize>;
  static constexpr F fields[] = {
      F::required<&WidgetSize::width>("width"),
      F::required<&WidgetSize::height>("height"),
  };
  static constexpr json_io::Record<WidgetSize> record{"WidgetSize", fields};
  return record;
}

const json_io::Record<StopwatchData>& describe(json_io::Type<StopwatchData>) {
  using F = json_io::Field<StopwatchData>;
  static constexpr F fields[] = {F::required<&StopwatchData::timer_id>("timerId")};
  static constexpr json_io::Record<StopwatchData> record{"StopwatchData", fields};
  return record;
}

const json_io::UnitEnum<OscLogMode>& describe(json_io::Type<OscLogMode>) {
  static constexpr std::string_view tags[] = {"incoming", "outgoing"};
  static constexpr json_io::UnitEnum<OscLogMode> e{tags};
  return e;
}

const json_io::Record<OscLogData>& describe(json_io::Type<OscLogData>) {
  using F = json_io::Field<OscLogData>;
  static constexpr F fields[] = {F::required<&OscLogData::mode>("mode")};
  static constexpr json_io::Record<OscLogData> record{"OscLogData", fields};
  return record;
}

const json_io::Record<WidgetInstance>& describe(json_io::Type<WidgetInstance>) {
  using F = json_io::Field<WidgetInstance>;
  static constexpr F fields[] = {
      F::required<&WidgetInstance::id>("id"),
      F::required<&WidgetInstance::widget_type>("widgetType"),
      F::required<&WidgetInstance::position>("position"),
      F::required<&WidgetInstance::size>("size"),
  };
  static constexpr json_io::Record<WidgetInstance> record{"WidgetInstance", fields};
  return record;
}

// Also the initialiser of PerformanceLayout::widgets, so a default-constructed layout has these
// two widgets and only empty() gives none. Offsets run from the anchored edges to the top-left
// corner: the button pair starts 330 left of the right edge and is 300 wide, which leaves 30
// beside it, and it starts 280 above the bottom with height 200, which leaves 80 below.
std::vector<WidgetInstance> PerformanceLayout::default_widgets() {
  return {
      WidgetInstance{std::string(fixed_ids::go_button_pair_widget), PlainWidget::goButtonPair,
                     WidgetPosition{HorizontalAnchor::right, VerticalAnchor::bottom, 330, 280}, WidgetSize{300, 200}},
      WidgetInstance{std::string(fixed_ids::stopwatch_widget), StopwatchData{fixed_ids::default_timer},
                     WidgetPosition{HorizontalAnchor::right, VerticalAnchor::top, 250, 50}, WidgetSize{0, 0}},
  };
}

const json_io::Record<PerformanceLayout>& describe(json_io::Type<PerformanceLayout>) {
  using F = json_io::Field<PerformanceLayout>;
  static constexpr F fields[] = {F::required<&PerformanceLayout::widgets>("widgets")};
  static constexpr json_io::Record<PerformanceLayout> record{"PerformanceLayout", fields};
  return record;
}

}  // namespace file_struct

namespace file_struct::json_io {
namespace {

// The sixteen tags in file order; the two kinds with data sit among the
// plain ones, so tag positions and PlainWidget values differ.
constexpr std::string_view kWidgetTags[] = {
    "goButton",        "backButton",           "goButtonPair",    "stopwatch",
    "digitalClock",    "nextPageButton",       "previousPageButton", "pageButtonPair",
    "lastCompleteCue", "lastCompleteCuesList", "nextUpcomingCue", "nextUpcomingCuesList",
    "flaggedCuesList", "collaborationUsers",   "timerList",       "oscLog",
};
// Both constants are indices into kWidgetTags and must be changed together with it. The index
// arithmetic below also relies on "oscLog" being the last tag.
constexpr size_t kStopwatchTag = 3;
constexpr size_t kOscLogTag = 15;

// Plain kinds from digitalClock on move up by one to step over the stopwatch tag: goButtonPair
// stays 2, digitalClock goes from 3 to 4, timerList from 13 to 14. No second step is needed
// because the OSC log tag comes after them all.
size_t plain_to_tag(PlainWidget plain) {
  const auto index = static_cast<size_t>(plain);
  return index < kStopwatchTag ? index : index + 1;
}

// Inverse of plain_to_tag, valid for plain tags only: 4 gives 3, digitalClock. Tag 3 would wrongly
// give goButtonPair, and tag 15 would give 14, which is no enumerator.
PlainWidget tag_to_plain(size_t tag) { return static_cast<PlainWidget>(tag < kStopwatchTag ? tag : tag - 1); }

// Divides the tags between the next two functions, neither of which checks that the tag it gets is
// of its own kind.
bool widget_has_content(size_t tag) { return tag == kStopwatchTag || tag == kOscLogTag; }

void widget_set_unit(size_t tag, WidgetType& out) { out = tag_to_plain(tag); }

// emplace switches the variant to the right alternative first, so that the reader fills it in
// place. The former value is gone even if the read then fails.
bool widget_read_content(size_t tag, Source& source, WidgetType& out) {
  if (tag == kStopwatchTag) return read_next(source, out.emplace<StopwatchData>());
  return read_next(source, out.emplace<OscLogData>());
}

// Gives the tag index for a value. Once the plain kinds and the stopwatch are ruled out, the OSC
// log is the only alternative left.
size_t widget_index_of(const WidgetType& value) {
  if (const auto* plain = std::get_if<PlainWidget>(&value)) return plain_to_tag(*plain);
  return std::holds_alternative<StopwatchData>(value) ? kStopwatchTag : kOscLogTag;
}

// A plain kind matches neither branch and writes nothing, as its tag already says everything.
void widget_write_content(Sink& sink, const WidgetType& value) {
  if (const auto* stopwatch = std::get_if<StopwatchData>(&value)) {
    write_one(sink, *stopwatch);
  } else if (const auto* osc_log = std::get_if<OscLogData>(&value)) {
    write_one(sink, *osc_log);
  }
}

}  // namespace

const Tagged<WidgetType>& describe(Type<WidgetType>) {
  // The tag list and the functions must share one numbering: the index that widget_index_of gives
  // for a value has to lead back to the same alternative when it is read.
  static constexpr Tagged<WidgetType> tagged{kWidgetTags,        &widget_has_content, &widget_set_unit,
                                             &widget_read_content, &widget_index_of,    &widget_write_content};
  return tagged;
}

}  // namespace file_struct::json_io
