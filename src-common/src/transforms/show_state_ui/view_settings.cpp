// The fifteen transforms of one user's view and export settings: window
// geometry, the table view, the open settings section, PDF and CSV export,
// snapping and the performance-mode follow behaviour.
#include <algorithm>
#include <cmath>

#include "csv_export/csv_options.hpp"
#include "file_struct/export_settings.hpp"
#include "file_struct/user_settings.hpp"
#include "transforms/helpers.hpp"
#include "transforms/show_state_ui/arguments.hpp"
#include "transforms/show_state_ui/containers.hpp"
#include "transforms/show_state_ui/show_state_ui.hpp"

namespace transforms::show_state_ui {
namespace {

namespace json_io = file_struct::json_io;
using csv_export::CsvColumn;
using csv_export::CsvExportFormat;
using csv_export::CsvVisbilityOption;
using file_struct::CsvExportSettings;
using helpers::obj_find;

// `edit` on the user's settings entry, written back when it succeeds.
template <class Edit>
Status edit_user(Json& state, const std::string& username, Edit edit) {
  // An entry is opened, edited, then committed. Each failure returns before commit(), so a
  // transform that goes through here reports its error without writing anything back.
  auto user = UserSettingsEdit::open(state, username);
  if (!user) return fail(std::move(user.error()));
  // The branch is picked by the exact return type of `edit`. A Status can stop the write, while
  // the result of any other type, even a bool, is dropped. A lambda that must be able to fail
  // therefore has to declare `-> Status`.
  if constexpr (std::is_same_v<decltype(edit(user->entry())), Status>) {
    if (auto edited = edit(user->entry()); !edited) return edited;
  } else {
    edit(user->entry());
  }
  user->commit();
  return done();
}

// A value read as the enumeration E, or "{label} is invalid: " and the
// reader's message.
template <class E>
Read<E> read_option(const Json& value, std::string_view label) {
  auto read = json_io::read_value<E>(value);
  // The label names the argument for the caller, so a bad "format" gives "format is invalid: "
  // followed by what the reader said.
  if (!read) return fail(std::string(label) + " is invalid: " + read.error().message);
  return *read;
}

// The reference points into `entry`. An ordered_json object keeps its members in a vector, so
// adding another key to `entry` can invalidate it; use it at once rather than holding on to it.
Json& view_settings(Json& entry) { return ensure_child_object(entry, "viewSettings", Json::object()); }

Json& table_view_options(Json& entry) {
  // Built once, on the first call, and const from then on, so later calls share the same defaults.
  static const Json defaults = [] {
    Json options = Json::object();
    options["zoomLevel"] = 1;
    options["columnWidths"] = Json::object();
    return options;
  }();
  return ensure_child_object(view_settings(entry), "tableViewOptions", defaults);
}

// `csv_export_settings`: the stored CSV settings (either form), or the
// defaults when missing or unreadable.
CsvExportSettings csv_export_settings(const Json& entry) {
  const Json* stored = obj_find(entry, "csvExportSettings");
  if (!stored) return {};
  // An unreadable stored value is treated like a missing one. The next change_csv then replaces it
  // with the defaults plus that one change, instead of failing for good.
  auto read = file_struct::csv_export_settings_from_json(*stored);
  return read ? *read : CsvExportSettings{};
}

// `store_csv_export_settings`: the current form, in the stored value's place.
void store_csv_export_settings(Json& entry, const CsvExportSettings& settings) {
  entry["csvExportSettings"] = json_io::write_value(settings);
}

// The user's CSV settings after `change`, stored.
template <class Change>
Status change_csv(Json& state, const std::string& username, Change change) {
  // Read, change, write back: fields that `change` leaves alone keep their stored values. The
  // lambda returns nothing, so edit_user cannot see a failure from it, and callers must check
  // their arguments before they come here.
  return edit_user(state, username, [&](Json& entry) {
    CsvExportSettings settings = csv_export_settings(entry);
    change(settings);
    store_csv_export_settings(entry, settings);
  });
}

Status set_document_window_state(Json& state, std::string username, std::string window_type, Json window_state) {
  return edit_user(state, username, [&](Json& entry) {
    // Only the entry of this window type is replaced, and as a whole; other window types keep
    // theirs. The move is fine because edit_user runs the lambda once.
    ensure_child_object(view_settings(entry), "documentWindowStates", Json::object())[window_type] =
        std::move(window_state);
  });
}

Status set_table_view_zoom_level(Json& state, std::string username, double zoom_level) {
  return edit_user(state, username, [&](Json& entry) { table_view_options(entry)["zoomLevel"] = zoom_level; });
}

Status set_table_view_column_widths(Json& state, std::string username, const Json* widths) {
  // The new map replaces the old one and is not merged into it, so a column missing from `widths`
  // loses its stored width.
  return edit_user(state, username, [&](Json& entry) { table_view_options(entry)["columnWidths"] = *widths; });
}

Status set_active_settings_section(Json& state, std::string username, Json section) {
  return edit_user(state, username, [&](Json& entry) {
    // Anything but a string, such as 3 or an object, is stored as null rather than refused, so the
    // key is present after the call in either case.
    entry["activeSettingsSection"] = section.is_string() ? std::move(section) : Json(nullptr);
  });
}

Status set_pdf_export_settings(Json& state, std::string username, const Json* given) {
  // The explicit Status return lets a bad "printWithCues" stop edit_user before it commits.
  return edit_user(state, username, [&](Json& entry) -> Status {
    file_struct::PdfExportSettings settings;
    // The new settings are layered: defaults first, then the stored settings if they can be read,
    // then the keys present in `given`. A call with only "generateTitlePage" thus keeps the other
    // two as stored.
    if (const Json* stored = obj_find(entry, "pdfExportSettings")) {
      if (auto read = json_io::read_value<file_struct::PdfExportSettings>(*stored)) settings = *read;
    }
    if (const Json* print = obj_find(*given, "printWithCues")) {
      // This key is strict and the two flags below are lenient: an unknown option fails the whole
      // call, while a flag that is not a boolean is skipped and its earlier value stays.
      auto option = read_option<file_struct::PrintCueOptions>(*print, "printWithCues");
      if (!option) return fail(std::move(option.error()));
      settings.print_with_cues = *option;
    }
    if (const Json* flag = obj_find(*given, "includeOnlyVisibleCues"); flag && flag->is_boolean()) {
      settings.include_only_visible_cues = flag->get<bool>();
    }
    if (const Json* flag = obj_find(*given, "generateTitlePage"); flag && flag->is_boolean()) {
      settings.generate_title_page = flag->get<bool>();
    }
    entry["pdfExportSettings"] = json_io::write_value(settings);
    return done();
  });
}

Status set_csv_export_settings(Json& state, std::string username, Json given) {
  // Parsed before the user's entry is opened, so invalid settings end the call without touching
  // the state.
  auto read = file_struct::csv_export_settings_from_json(given);
  if (!read) return fail("csvExportSettings is invalid: " + read.error());
  CsvExportSettings settings = std::move(*read);
  // The other column writers in this file use the same canonical pass, so a stored selection has
  // one form whichever transform wrote it.
  settings.standard_table.selected_columns = csv_export::canonical_csv_columns(settings.standard_table.selected_columns);
  // Here the whole value is replaced; nothing of the current settings survives.
  return change_csv(state, username, [&](CsvExportSettings& current) { current = settings; });
}

Status set_csv_export_format(Json& state, std::string username, Json given) {
  auto format = read_option<CsvExportFormat>(given, "format");
  if (!format) return fail(std::move(format.error()));
  return change_csv(state, username, [&](CsvExportSettings& current) { current.format = *format; });
}

Status set_csv_export_visibility_option(Json& state, std::string username, Json given) {
  auto option = read_option<CsvVisbilityOption>(given, "visibilityOption");
  if (!option) return fail(std::move(option.error()));
  return change_csv(state, username, [&](CsvExportSettings& current) {
    // The option goes to the settings of the format stored at this moment, so call order matters.
    // With etcEos stored, only the etc_eos option changes and the standard table keeps its own;
    // setting the format afterwards does not carry the option over.
    auto& target = current.format == CsvExportFormat::etcEos ? current.etc_eos.visibility_option
                                                              : current.standard_table.visibility_option;
    target = *option;
  });
}

Status set_csv_export_selected_columns(Json& state, std::string username, Json given) {
  // Parsing gives a plain list with no result to check, so unlike its neighbours this transform
  // has no error text of its own for bad columns.
  const std::vector<CsvColumn> columns = csv_export::canonical_csv_columns(csv_export::parse_csv_columns(given));
  return change_csv(state, username,
                    [&](CsvExportSettings& current) { current.standard_table.selected_columns = columns; });
}

Status set_csv_export_cue_list_number(Json& state, std::string username, std::string number) {
  // Written to the etc_eos settings whatever the current format is, unlike the visibility option,
  // which follows the format.
  return change_csv(state, username, [&](CsvExportSettings& current) { current.etc_eos.cue_list_number = number; });
}

Status toggle_csv_export_column(Json& state, std::string username, Json given) {
  // A value that is not a known column counts as a successful call that changes nothing; the
  // user's entry is not even opened.
  if (!given.is_string()) return done();
  auto column = json_io::read_value<CsvColumn>(given);
  if (!column) return done();
  return change_csv(state, username, [&](CsvExportSettings& current) {
    auto selection = current.standard_table.selected_columns;
    // An empty selection stands for all columns. It has to be spelled out first: toggling B on an
    // empty selection over A, B and C must leave A and C, whereas without this line B would be
    // found missing and become the only column.
    if (selection.empty()) selection = csv_export::all_csv_columns();
    if (std::find(selection.begin(), selection.end(), *column) != selection.end()) {
      std::erase(selection, *column);
    } else {
      selection.push_back(*column);
    }
    // A column switched on was appended at the end, so the list is made canonical again before it
    // is stored.
    current.standard_table.selected_columns = csv_export::canonical_csv_columns(selection);
  });
}

// The key is a template argument, so each key gives a plain function that with_args can take by
// address like the other bodies.
template <std::string_view const& key>
Status set_snapping_disabled(Json& state, std::string username, bool disabled) {
  return edit_user(state, username, [&](Json& entry) { entry[std::string(key)] = disabled; });
}

Status set_performance_cue_follow_mode(Json& state, std::string username, std::string mode) {
  // An unknown mode is ignored and reported as success. The parse serves only as a check; what is
  // stored is the text as given.
  if (!json_io::read_value<file_struct::PerformanceCueFollowMode>(Json(mode))) return done();
  return edit_user(state, username, [&](Json& entry) { entry["performanceCueFollowMode"] = mode; });
}

Status set_performance_cue_jump_position(Json& state, std::string username, Json given) {
  double position = given.is_number() ? given.get<double>() : 0.0;
  // The finite check must come before the clamp, because std::clamp hands NaN back unchanged. So
  // 1.7 becomes 1.0 and -0.2 becomes 0.0, but infinity becomes 0.0, not 1.0, as does anything that
  // is not a number.
  position = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
  return edit_user(state, username, [&](Json& entry) { entry["performanceCueJumpPosition"] = position; });
}

// Named constants at namespace scope, since a reference template argument needs an object with
// static storage; a string literal could not be passed.
constexpr std::string_view kVertical = "disableVerticalSnapping";
constexpr std::string_view kHorizontal = "disableHorizontalSnapping";

}  // namespace

std::span<const TransformRow> view_settings_transforms() {
  constexpr StringArg user{0, "username"};
  // The number in each reader is the argument's position in the call, while the order of the
  // readers must match the body's parameters after `state`. The table is static because the
  // returned span only points at it.
  static const TransformRow table[] = {
      {"setDocumentWindowState", with_args(&set_document_window_state, user, StringArg{1, "windowType"},
                                           ValueArg{2, "windowState"})},
      {"setTableViewZoomLevel", with_args(&set_table_view_zoom_level, user, NumberArg{1, "zoomLevel"})},
      {"setTableViewColumnWidths", with_args(&set_table_view_column_widths, user, ObjectArg{1, "columnWidths"})},
      {"setActiveSettingsSection", with_args(&set_active_settings_section, user, ValueArg{1, "section"})},
      {"setPdfExportSettings", with_args(&set_pdf_export_settings, user, ObjectArg{1, "settings"})},
      {"setCsvExportSettings", with_args(&set_csv_export_settings, user, ValueArg{1, "settings"})},
      {"setCsvExportFormat", with_args(&set_csv_export_format, user, ValueArg{1, "format"})},
      {"setCsvExportVisibilityOption",
       with_args(&set_csv_export_visibility_option, user, ValueArg{1, "visibilityOption"})},
      {"setCsvExportSelectedColumns",
       with_args(&set_csv_export_selected_columns, user, ValueArg{1, "selectedColumns"})},
      {"setCsvExportCueListNumber", with_args(&set_csv_export_cue_list_number, user, StringArg{1, "cueListNumber"})},
      {"toggleCsvExportColumn", with_args(&toggle_csv_export_column, user, ValueArg{1, "column"})},
      {"setVerticalSnappingDisabled", with_args(&set_snapping_disabled<kVertical>, user, BoolArg{1, "disabled"})},
      {"setHorizontalSnappingDisabled", with_args(&set_snapping_disabled<kHorizontal>, user, BoolArg{1, "disabled"})},
      {"setPerformanceCueFollowMode", with_args(&set_performance_cue_follow_mode, user, StringArg{1, "mode"})},
      {"setPerformanceCueJumpPosition",
       with_args(&set_performance_cue_jump_position, user, ValueArg{1, "position"})},
  };
  return table;
}

}  // namespace transforms::show_state_ui
