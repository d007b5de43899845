/*
 * Maps one user's view settings between the structs and JSON. The enums and plain structs are
 * described by constant tables of tags or field names, which the describe overloads return by
 * reference. ViewSettings takes two separate routes: reading looks up keys one at a time on a
 * parsed value and starts from the defaults, while writing follows a fixed record. The Custom
 * object near the end joins the two, so a new setting has to be added to both the reader and the
 * written form.
 */
#include "file_struct/view_settings.hpp"

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/tolerant.hpp"

namespace file_struct {

const json_io::UnitEnum<WindowType>& describe(json_io::Type<WindowType>) {
  // The table holds texts only, so a tag belongs to its enumerator by position: "pdf" is 0 and
  // "table" is 1. Reordering either side alone would change what saved files mean.
  static constexpr std::string_view tags[] = {"pdf", "table"};
  static constexpr json_io::UnitEnum<WindowType> e{tags};
  return e;
}

const json_io::UnitEnum<ShowViewMode>& describe(json_io::Type<ShowViewMode>) {
  static constexpr std::string_view tags[] = {"editMode", "performanceMode", "customizeViewMode"};
  static constexpr json_io::UnitEnum<ShowViewMode> e{tags};
  return e;
}

const json_io::Record<TableViewOptions>& describe(json_io::Type<TableViewOptions>) {
  using F = json_io::Field<TableViewOptions>;
  static constexpr F fields[] = {
      F::required<&TableViewOptions::zoom_level>("zoomLevel"),
      F::defaulted<&TableViewOptions::column_widths>("columnWidths"),
  };
  static constexpr json_io::Record<TableViewOptions> record{"TableViewOptions", fields};
  return record;
}

const json_io::Record<DocumentWindowState>& describe(json_io::Type<DocumentWindowState>) {
  using F = json_io::Field<DocumentWindowState>;
  static constexpr F fields[] = {
      F::required<&DocumentWindowState::x>("x"),
      F::required<&DocumentWindowState::y>("y"),
      F::required<&DocumentWindowState::width>("width"),
      F::required<&DocumentWindowState::height>("height"),
      F::required<&DocumentWindowState::is_open>("isOpen"),
  };
  static constexpr json_io::Record<DocumentWindowState> record{"DocumentWindowState", fields};
  return record;
}

const json_io::Record<WidgetsWindowState>& describe(json_io::Type<WidgetsWindowState>) {
  using F = json_io::Field<WidgetsWindowState>;
  static constexpr F fields[] = {
      F::required<&WidgetsWindowState::x>("x"),
      F::required<&WidgetsWindowState::y>("y"),
      F::required<&WidgetsWindowState::width>("width"),
      F::required<&WidgetsWindowState::height>("height"),
  };
  static constexpr json_io::Record<WidgetsWindowState> record{"WidgetsWindowState", fields};
  return record;
}

ViewSettings default_view_settings() { return ViewSettings{}; }

// Fills a default-constructed ViewSettings key by key and returns it only if no read failed, so a
// caller never receives a half-read value.
util::Expected<ViewSettings, std::string> view_settings_from_json(const nlohmann::ordered_json& value) {
  ViewSettings out;
  // Shared by all the reads below. It stays empty until one of them fails, and the || chains then
  // stop at that key.
  std::optional<std::string> error;
  // Keys are looked up in this order, so the first wrong key decides the error.
  auto read_key = [&](std::string_view key, auto& field) {
    const auto* found = tolerant::find(value, key);
    // A missing key skips this line, so the field keeps its default and the read counts as a
    // success.
    if (found) error = tolerant::read_into(*found, field);
    return !error;
  };
  if (!read_key("currentWindow", out.current_window) || !read_key("zoomLevel", out.zoom_level) ||
      !read_key("tableViewOptions", out.table_view_options) ||
      !read_key("documentWindowStates", out.document_window_states)) {
    // Dereferencing is sound here because read_key answers false only when error holds a message.
    return util::unexpected(std::move(*error));
  }
  // Older files kept the widgets window apart; it becomes the Widgets entry
  // unless the map has one of its own.
  if (!out.document_window_states.contains(DocumentWindowType::Widgets)) {
    // This must run after "documentWindowStates" was read, since the test above looks at that map.
    // When the map already has a Widgets entry the old key is not even looked up, so a malformed
    // one causes no error.
    const auto* legacy = tolerant::find(value, "widgetsWindowState");
    // An explicit null counts as a missing key.
    if (legacy && !legacy->is_null()) {
      WidgetsWindowState state;
      // The single = is meant: it stores the result and tests whether a message came back.
      if ((error = tolerant::read_into(*legacy, state))) return util::unexpected(std::move(*error));
      // The old form has no open flag, so the window counts as closed: x 10, y 20, width 300,
      // height 200 becomes {10, 20, 300, 200, false}.
      out.document_window_states[DocumentWindowType::Widgets] =
          DocumentWindowState{state.x, state.y, state.width, state.height, false};
    }
  }
  if (!read_key("cueCategoryVisibility", out.cue_category_visibility) ||
      !read_key("showViewMode", out.show_view_mode)) {
    return util::unexpected(std::move(*error));
  }
  return out;
}

namespace {

// The written form: six keys; the legacy key is never written.
const json_io::Record<ViewSettings>& view_settings_written_form() {
  using F = json_io::Field<ViewSettings>;
  // Used for writing only, through write_view_settings. The tolerant reader does not go through
  // this record, so marking the fields as required does not make old files with fewer keys
  // unreadable.
  static constexpr F fields[] = {
      F::required<&ViewSettings::current_window>("currentWindow"),
      F::required<&ViewSettings::zoom_level>("zoomLevel"),
      F::required<&ViewSettings::table_view_options>("tableViewOptions"),
      F::required<&ViewSettings::document_window_states>("documentWindowStates"),
      F::required<&ViewSettings::cue_category_visibility>("cueCategoryVisibility"),
      F::required<&ViewSettings::show_view_mode>("showViewMode"),
  };
  static constexpr json_io::Record<ViewSettings> record{"ViewSettings", fields};
  return record;
}

// Passes the parsing function to the tolerant layer, because view_settings_from_json needs a
// complete JSON value in which it can look up keys in its own order.
bool read_view_settings(json_io::Source& source, const json_io::Head& head, ViewSettings& out) {
  return tolerant::read_whole_value(source, head, out, &view_settings_from_json);
}

void write_view_settings(json_io::Sink& sink, const ViewSettings& value) {
  json_io::write_with(view_settings_written_form(), sink, value);
}

}  // namespace

const json_io::Custom<ViewSettings>& describe(json_io::Type<ViewSettings>) {
  static constexpr json_io::Custom<ViewSettings> custom{&read_view_settings, &write_view_settings};
  return custom;
}

}  // namespace file_struct

namespace file_struct::json_io {

const UnitEnum<window_labels::DocumentWindowType>& describe(Type<window_labels::DocumentWindowType>) {
  using window_labels::DocumentWindowType;
  // The window kinds' names are the window labels' own.
  static const std::string_view tags[] = {
      window_labels::to_string(DocumentWindowType::Pdf),
      window_labels::to_string(DocumentWindowType::Widgets),
      window_labels::to_string(DocumentWindowType::OscLog),
      window_labels::to_string(DocumentWindowType::OutgoingOscLog),
  };
  // Static but not constexpr: the tags come from function calls and are built on the first use.
  // Their order has to follow the enumerators of DocumentWindowType, because UnitEnum is given
  // nothing but the texts.
  static const UnitEnum<DocumentWindowType> e{tags};
  return e;
}

}  // namespace file_struct::json_io
