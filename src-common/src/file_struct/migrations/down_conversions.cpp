#include "file_struct/migrations/down_conversions.hpp"

#include "file_struct/migrations/steps_v0_11_0_to_v0_12_4.hpp"

namespace file_struct::migrations::down {
namespace {

v0_12_0::PrintCueOptions print_option_of_v0_12_2(v0_12_4::PrintCueOptions print) {
  using From = v0_12_4::PrintCueOptions;
  using To = v0_12_0::PrintCueOptions;
  switch (print) {
    case From::pageLabelsOnly:
      return To::pageLabelsOnly;
    case From::seperatePageEven:
      return To::seperatePageEven;
    case From::none:
      return To::none;
    case From::seperatePageOdd:
    case From::landscapePages:
      break;
  }
  return To::seperatePageOdd;
}

v0_12_2::UserSettings user_to_v0_12_2(v0_12_4::UserSettings user) {
  const v0_12_4::PdfExportSettings& pdf = user.pdf_export_settings;
  return v0_12_2::UserSettings{
      std::move(user.view_settings),
      std::move(user.performance_layout),
      std::move(user.widgets_window_layout),
      v0_12_0::PdfExportSettings{print_option_of_v0_12_2(pdf.print_with_cues), pdf.include_only_visible_cues,
                                 pdf.generate_title_page},
      std::move(user.csv_export_settings),
      user.disable_horizontal_snapping,
      user.disable_vertical_snapping,
      user.performance_cue_follow_mode,
      user.performance_cue_jump_position,
  };
}

std::optional<v0_9_6::WidgetsWindowState> widgets_window_state_of(
    const std::map<DocumentWindowType, DocumentWindowState>& states) {
  const auto widgets = states.find(DocumentWindowType::Widgets);
  if (widgets == states.end()) return std::nullopt;
  const DocumentWindowState& state = widgets->second;
  return v0_9_6::WidgetsWindowState{state.x, state.y, state.width, state.height};
}

}  // namespace

v0_12_2::ShowFile to_v0_12_2(v0_12_4::ShowFile show) {
  return rebuild_show<v0_12_2::ShowFile>(show, std::move(show.cues), &user_to_v0_12_2, std::move(show.settings));
}

v0_12_1::UserSettings to_v0_12_1(v0_12_2::UserSettings user) {
  v0_12_2::ViewSettings& view = user.view_settings;
  return v0_12_1::UserSettings{view.current_window,
                               view.zoom_level,
                               v0_7_1::TableViewOptions{view.table_view_options.zoom_level},
                               std::move(user.performance_layout),
                               std::move(user.widgets_window_layout),
                               widgets_window_state_of(view.document_window_states),
                               std::move(view.cue_category_visibility),
                               view.show_view_mode,
                               user.pdf_export_settings,
                               std::move(user.csv_export_settings)};
}

v0_12_1::ShowFile to_v0_12_1(v0_12_2::ShowFile show) {
  v0_12_2::ShowFileSettings& settings = show.settings;
  return rebuild_show<v0_12_1::ShowFile>(
      show, std::move(show.cues), [](v0_12_2::UserSettings user) { return to_v0_12_1(std::move(user)); },
      v0_12_1::ShowFileSettings{settings.cue_scale, settings.cue_destination_scale,
                                settings.independant_numbers_for_cue_categories,
                                v0_9_4::PerformanceCueFollowMode::alwaysFollow, 0.0,
                                std::move(settings.network_destinations), std::move(settings.timers)});
}

v0_12_0::CsvExportSettings to_v0_12_0(v0_12_1::CsvExportSettings csv) {
  if (csv.format == CsvExportFormat::etcEos) return {all_csv_columns(), csv.etc_eos.visibility_option};
  return {std::move(csv.standard_table.selected_columns), csv.standard_table.visibility_option};
}

v0_12_0::UserSettings to_v0_12_0(v0_12_1::UserSettings user) {
  auto out = with_shared_user_fields<v0_12_0::UserSettings>(user);
  out.pdf_export_settings = user.pdf_export_settings;
  out.csv_export_settings = to_v0_12_0(std::move(user.csv_export_settings));
  return out;
}

v0_12_0::ShowFile to_v0_12_0(v0_12_1::ShowFile show) {
  v0_12_1::ShowFileSettings& settings = show.settings;
  return rebuild_show<v0_12_0::ShowFile>(
      show, std::move(show.cues), [](v0_12_1::UserSettings user) { return to_v0_12_0(std::move(user)); },
      v0_10_2::ShowFileSettings{settings.cue_scale, settings.cue_destination_scale,
                                settings.independant_numbers_for_cue_categories, settings.performance_cue_follow_mode,
                                std::move(settings.network_destinations), std::move(settings.timers)});
}

v0_11_0::CueState to_v0_11_0(v0_12_0::CueState cue) {
  std::optional<v0_7_1::PagePoint> page_position;
  std::optional<v0_7_1::PagePoint> page_position2;
  if (cue.cue_destination) {
    if (const auto* page = std::get_if<v0_12_0::PagePositionDestination>(&*cue.cue_destination)) {
      page_position = page->page_position;
      page_position2 = page->highlight_position;
    }
  }
  return v0_11_0::CueState{cue.id,
                           std::move(cue.cue_number),
                           cue.cue_category,
                           std::move(cue.cue_notes),
                           page_position,
                           page_position2,
                           cue.cue_position,
                           std::move(cue.cue_description),
                           std::move(cue.cue_extensions)};
}

v0_11_0::UserSettings to_v0_11_0(v0_12_0::UserSettings user) {
  return with_shared_user_fields<v0_11_0::UserSettings>(user);
}

v0_11_0::ShowFile to_v0_11_0(v0_12_0::ShowFile show) {
  return rebuild_show<v0_11_0::ShowFile>(
      show,
      convert_all<v0_11_0::CueState>(std::move(show.cues),
                                     [](v0_12_0::CueState cue) { return to_v0_11_0(std::move(cue)); }),
      [](v0_12_0::UserSettings user) { return to_v0_11_0(std::move(user)); }, std::move(show.settings));
}

}  // namespace file_struct::migrations::down
