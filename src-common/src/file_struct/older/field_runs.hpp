#pragma once
// Runs of fields that several older records share, each declared once. A
// record's table joins these runs with its own fields in field order, e.g.
//
//   static constexpr auto fields = runs::join(runs::cue_head<R>(), std::array{...}, runs::cue_tail<R>());
//
// The records name their members alike (cue_number, zoom_level, ...), so a
// run serves every record that has its keys.
#include <array>
#include <cstddef>

#include "file_struct/json_io/record.hpp"

namespace file_struct::older::runs {

template <class R, size_t... N>
constexpr std::array<json_io::Field<R>, (N + ...)> join(const std::array<json_io::Field<R>, N>&... parts) {
  std::array<json_io::Field<R>, (N + ...)> all{};
  size_t at = 0;
  (
      [&] {
        for (const auto& field : parts) all[at++] = field;
      }(),
      ...);
  return all;
}

// Every cue begins with its id, number, category and notes.
template <class R>
constexpr std::array<json_io::Field<R>, 4> cue_head() {
  using F = json_io::Field<R>;
  return {F::template required<&R::id>("id"), F::template required<&R::cue_number>("cueNumber"),
          F::template required<&R::cue_category>("cueCategory"), F::template optional<&R::cue_notes>("cueNotes")};
}

// From 0.8.3 on a cue's point on the page, its description and extensions.
template <class R>
constexpr std::array<json_io::Field<R>, 3> cue_tail() {
  using F = json_io::Field<R>;
  return {F::template required<&R::cue_position>("cuePosition"),
          F::template required<&R::cue_description>("cueDescription"),
          F::template defaulted<&R::cue_extensions>("cueExtensions")};
}

// The view of one user from 0.8.5 to 0.12.1 (in the window state before).
template <class R>
constexpr std::array<json_io::Field<R>, 2> zoom_and_table() {
  using F = json_io::Field<R>;
  return {F::template required<&R::zoom_level>("zoomLevel"),
          F::template required<&R::table_view_options>("tableViewOptions")};
}

template <class R>
constexpr std::array<json_io::Field<R>, 4> user_view() {
  using F = json_io::Field<R>;
  return join(std::array{F::template required<&R::current_window>("currentWindow")}, zoom_and_table<R>(),
              std::array{F::template required<&R::performance_layout>("performanceLayout")});
}

// The widgets window, from 0.9.6 on.
template <class R>
constexpr std::array<json_io::Field<R>, 2> widgets_window() {
  using F = json_io::Field<R>;
  return {F::template defaulted<&R::widgets_window_layout>("widgetsWindowLayout"),
          F::template defaulted<&R::widgets_window_state>("widgetsWindowState")};
}

// 0.11.0 to 0.12.1: the user's view with the widgets window, category
// visibility and view mode.
template <class R>
constexpr std::array<json_io::Field<R>, 8> user_view_with_visibility() {
  using F = json_io::Field<R>;
  return join(user_view<R>(), widgets_window<R>(),
              std::array{F::template defaulted<&R::cue_category_visibility>("cueCategoryVisibility"),
                         F::template defaulted<&R::show_view_mode>("showViewMode")});
}

template <class R>
constexpr std::array<json_io::Field<R>, 2> scales() {
  using F = json_io::Field<R>;
  return {F::template required<&R::cue_scale>("cueScale"),
          F::template required<&R::cue_destination_scale>("cueDestinationScale")};
}

// The show settings from 0.8.5 on begin with the scales and the numbering.
template <class R>
constexpr std::array<json_io::Field<R>, 3> show_settings_head() {
  using F = json_io::Field<R>;
  return join(scales<R>(), std::array{F::template required<&R::independant_numbers_for_cue_categories>(
                               "independantNumbersForCueCategories")});
}

// The one OSC destination of 0.7.1 to 0.9.5.
template <class R>
constexpr std::array<json_io::Field<R>, 2> osc_destination() {
  using F = json_io::Field<R>;
  return {F::template optional<&R::destination_ip_address>("destinationIpAddress"),
          F::template optional<&R::destination_port>("destinationPort")};
}

// The window state of 0.7.1 to 0.8.3 begins with the window and the scroll
// switch, and ends with the numbering, the table, the layout and the OSC
// destination; the scales between them changed.
template <class R>
constexpr std::array<json_io::Field<R>, 2> window_head() {
  using F = json_io::Field<R>;
  return {F::template required<&R::current_window>("currentWindow"),
          F::template optional<&R::scroll_on_go_next_cue>("scrollOnGoNextCue")};
}

template <class R>
constexpr std::array<json_io::Field<R>, 5> window_tail() {
  using F = json_io::Field<R>;
  return join(std::array{F::template required<&R::independant_numbers_for_cue_categories>(
                             "independantNumbersForCueCategories"),
                         F::template required<&R::table_view_options>("tableViewOptions"),
                         F::template required<&R::performance_layout>("performanceLayout")},
              osc_destination<R>());
}

}  // namespace file_struct::older::runs
