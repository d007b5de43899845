#pragma once
// One user's view of one show: main view, zoom levels, table columns, the
// saved geometry of each document window, category visibility and the mode.
#include <cstdint>
#include <map>
#include <string>

#include "file_struct/cue_category.hpp"
#include "file_struct/json_io/enumeration.hpp"
#include "util/expected.hpp"
#include "window_labels/window_labels.hpp"

namespace file_struct {

using window_labels::DocumentWindowType;

enum class WindowType : uint8_t { pdf, table };
const json_io::UnitEnum<WindowType>& describe(json_io::Type<WindowType>);

enum class ShowViewMode : uint8_t { editMode, performanceMode, customizeViewMode };
const json_io::UnitEnum<ShowViewMode>& describe(json_io::Type<ShowViewMode>);

struct TableViewOptions {
  double zoom_level = 1.0;
  std::map<std::string, uint32_t> column_widths;  // by column identifier
  bool operator==(const TableViewOptions&) const = default;
};
const json_io::Record<TableViewOptions>& describe(json_io::Type<TableViewOptions>);

// Logical units: physical pixels divided by the display's scale factor.
struct DocumentWindowState {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool is_open = false;
  bool operator==(const DocumentWindowState&) const = default;
};
const json_io::Record<DocumentWindowState>& describe(json_io::Type<DocumentWindowState>);

// The widgets window's geometry as older files kept it; read, never written.
struct WidgetsWindowState {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const WidgetsWindowState&) const = default;
};
const json_io::Record<WidgetsWindowState>& describe(json_io::Type<WidgetsWindowState>);

// Read by a tolerant reader: every key may be missing, and a value that is
// not an object reads as the defaults.
struct ViewSettings {
  WindowType current_window = WindowType::pdf;
  double zoom_level = 1.0;
  TableViewOptions table_view_options;
  std::map<DocumentWindowType, DocumentWindowState> document_window_states;
  CueCategoryVisibilityMap cue_category_visibility;
  ShowViewMode show_view_mode = ShowViewMode::editMode;
  bool operator==(const ViewSettings&) const = default;
};
const json_io::Custom<ViewSettings>& describe(json_io::Type<ViewSettings>);
ViewSettings default_view_settings();
// The tolerant reader on a parsed value; the error is the bare message.
util::Expected<ViewSettings, std::string> view_settings_from_json(const nlohmann::ordered_json& value);

}  // namespace file_struct

namespace file_struct::json_io {
const UnitEnum<window_labels::DocumentWindowType>& describe(Type<window_labels::DocumentWindowType>);
}  // namespace file_struct::json_io
