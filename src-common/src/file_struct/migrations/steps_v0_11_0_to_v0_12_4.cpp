/*
 * Lifts a show from 0.11.0 to 0.12.4 in four steps, each taking the previous step's result by
 * value and moving its contents on. Each show function hands `rebuild_show` its cues, its user
 * conversion and its settings, and the user conversion in turn calls the converters of nested
 * records. Cues are converted only in the first step; later ones pass them through. Fields new to
 * a level get fixed starting values, so a caller with earlier values for them must put those back
 * afterwards.
 */
#include "file_struct/migrations/steps_v0_11_0_to_v0_12_4.hpp"

namespace file_struct::migrations {

namespace v0_11_0_to_v0_12_0 {

v0_12_0::CueState migrate_cue(v0_11_0::CueState cue) {
  std::optional<v0_12_0::CueDestination> destination;
  // The first position decides: a `page_position2` without a `page_position` gives no destination
  // and is dropped.
  if (cue.page_position) {
    destination = v0_12_0::PagePositionDestination{*cue.page_position, cue.page_position2};
  }
  // Values are matched to fields by position, so their order must follow the declaration of the
  // record; the closing `{}` is the empty list of ignored warnings.
  return v0_12_0::CueState{cue.id,
                           std::move(cue.cue_number),
                           cue.cue_category,
                           std::move(cue.cue_notes),
                           std::move(destination),
                           cue.cue_position,
                           std::move(cue.cue_description),
                           std::move(cue.cue_extensions),
                           {}};
}

v0_12_0::UserSettings migrate_user_settings(v0_11_0::UserSettings user) {
  // Moves the layouts and the visibility map out of `user`, which must not be read for them
  // afterwards.
  auto out = with_shared_user_fields<v0_12_0::UserSettings>(user);
  out.pdf_export_settings = v0_12_0::default_pdf_export_settings();
  out.csv_export_settings = v0_12_0::default_csv_export_settings();
  return out;
}

v0_12_0::ShowFile migrate_v0_11_0_to_v0_12_0(v0_11_0::ShowFile show) {
  // Cues and settings are moved out before `rebuild_show` runs. That works because it takes only
  // the categories, default user name and users from `show`, and each argument here touches a
  // different member.
  return rebuild_show<v0_12_0::ShowFile>(show, convert_all<v0_12_0::CueState>(std::move(show.cues), &migrate_cue),
                                         &migrate_user_settings, std::move(show.settings));
}

}  // namespace v0_11_0_to_v0_12_0

namespace v0_12_0_to_v0_12_1 {

v0_12_1::CsvExportSettings migrate_csv_export_settings(v0_12_0::CsvExportSettings csv) {
  return v0_12_1::CsvExportSettings::from_single_table(std::move(csv));
}

v0_12_1::UserSettings migrate_user_settings(v0_12_0::UserSettings user) {
  auto out = with_shared_user_fields<v0_12_1::UserSettings>(user);
  out.pdf_export_settings = user.pdf_export_settings;
  // The shared-field helper leaves export settings alone, so `user` still holds its CSV settings
  // here and they can be moved.
  out.csv_export_settings = migrate_csv_export_settings(std::move(user.csv_export_settings));
  return out;
}

v0_12_1::ShowFile migrate_v0_12_0_to_v0_12_1(v0_12_0::ShowFile show) {
  // 0.12.0 still uses the 0.10.2 settings record. The 0.0 below is the jump position, which that
  // record lacks.
  v0_10_2::ShowFileSettings& settings = show.settings;
  return rebuild_show<v0_12_1::ShowFile>(
      show, std::move(show.cues), &migrate_user_settings,
      v0_12_1::ShowFileSettings{settings.cue_scale, settings.cue_destination_scale,
                                settings.independant_numbers_for_cue_categories, settings.performance_cue_follow_mode,
                                0.0, std::move(settings.network_destinations), std::move(settings.timers)});
}

}  // namespace v0_12_0_to_v0_12_1

namespace v0_12_1_to_v0_12_2 {

v0_12_2::UserSettings migrate_user_settings(v0_12_1::UserSettings user) {
  v0_12_2::ViewSettings view;
  view.current_window = user.current_window;
  view.zoom_level = user.zoom_level;
  // Only the zoom level carries over; the other part of the table options starts empty.
  view.table_view_options = TableViewOptions{user.table_view_options.zoom_level, {}};
  // A user without a saved widgets window gets no map entry. A state of x 10, y 20, width 300 and
  // height 200 becomes an entry with those four values and false.
  if (const auto& state = user.widgets_window_state) {
    view.document_window_states[DocumentWindowType::Widgets] =
        DocumentWindowState{state->x, state->y, state->width, state->height, false};
  }
  view.cue_category_visibility = std::move(user.cue_category_visibility);
  view.show_view_mode = user.show_view_mode;
  // The last four values are the two snapping flags, the follow mode and the jump position, the
  // same for every user whatever the show-wide settings were.
  return v0_12_2::UserSettings{std::move(view),
                               std::move(user.performance_layout),
                               std::move(user.widgets_window_layout),
                               user.pdf_export_settings,
                               std::move(user.csv_export_settings),
                               false,
                               false,
                               v0_9_4::PerformanceCueFollowMode::alwaysFollow,
                               0.0};
}

v0_12_2::ShowFile migrate_v0_12_1_to_v0_12_2(v0_12_1::ShowFile show) {
  // Refers into `show`, whose lists are moved out through it below. The closing `{}` starts the
  // show with no disabled warning types.
  v0_12_1::ShowFileSettings& settings = show.settings;
  // The show-wide follow mode and jump position are dropped: each user
  // starts from the defaults.
  return rebuild_show<v0_12_2::ShowFile>(show, std::move(show.cues), &migrate_user_settings,
                                         v0_12_2::ShowFileSettings{settings.cue_scale,
                                                                   settings.cue_destination_scale,
                                                                   settings.independant_numbers_for_cue_categories,
                                                                   std::move(settings.network_destinations),
                                                                   std::move(settings.timers),
                                                                   {}});
}

}  // namespace v0_12_1_to_v0_12_2

namespace v0_12_2_to_v0_12_4 {

v0_12_4::PdfExportSettings migrate_pdf_export_settings(v0_12_0::PdfExportSettings pdf) {
  using From = v0_12_0::PrintCueOptions;
  using To = v0_12_4::PrintCueOptions;
  // Also the result for a value outside the four named ones, which would match no case.
  To print = To::seperatePageOdd;
  // Mapped by name instead of by cast, so the two enums need not share numeric values. Having no
  // default label lets compilers warn when an enumerator is not handled.
  switch (pdf.print_with_cues) {
    case From::seperatePageOdd:
      print = To::seperatePageOdd;
      break;
    case From::pageLabelsOnly:
      print = To::pageLabelsOnly;
      break;
    case From::seperatePageEven:
      print = To::seperatePageEven;
      break;
    case From::none:
      print = To::none;
      break;
  }
  return v0_12_4::PdfExportSettings{print, pdf.include_only_visible_cues, pdf.generate_title_page};
}

// Only the PDF settings change type; the rest moves over by position, so the order must match the
// target record.
v0_12_4::UserSettings migrate_user_settings(v0_12_2::UserSettings user) {
  return v0_12_4::UserSettings{
      std::move(user.view_settings),         std::move(user.performance_layout),
      std::move(user.widgets_window_layout), migrate_pdf_export_settings(user.pdf_export_settings),
      std::move(user.csv_export_settings),   user.disable_horizontal_snapping,
      user.disable_vertical_snapping,        user.performance_cue_follow_mode,
      user.performance_cue_jump_position};
}

// Cues and settings go through without conversion, leaving the users as the only part this step
// converts.
v0_12_4::ShowFile migrate_v0_12_2_to_v0_12_4(v0_12_2::ShowFile show) {
  return rebuild_show<v0_12_4::ShowFile>(show, std::move(show.cues), &migrate_user_settings, std::move(show.settings));
}

}  // namespace v0_12_2_to_v0_12_4

}  // namespace file_struct::migrations
