#pragma once
// The text id of every menu item the application makes itself. The desktop
// hands the id back when the item is chosen; the handler reads from it what
// was chosen and, for items of one window, in which window. Standard items
// (Cut, Copy, Minimize...) have no id of ours.
//
// Text forms: "Global:" + item; "Document:" + item + ":" + window label;
// "AddCue:" / "RenumberCuesInCategory:" + n + ":" + window label;
// "Documentation:Find:" + window label; "RecentFile:" + B(label) + ":" + B(path)
// where B is URL-safe base64 without padding, so any label or path fits.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace menus {

enum class GlobalWindowMenuItemId : std::uint8_t {
  Acknowledgements,
  Update,
  Website,
  Quit,
  Documentation,
  Close,
  CloseWindows,
  New,
  Open,
};

enum class DocumentMenuItemId : std::uint8_t {
  New,
  Open,
  ConnectColab,
  Close,
  Import,
  Settings,
  Save,
  SaveAs,
  ExportTable,
  ExportPDF,
  OpenWidgetsWindow,
  GoToCue,
  Find,
  ZoomIn,
  ZoomOut,
  SelectAll,
  ClearCueSelection,
  Undo,
  Redo,
  RenumberCues,
  EditPerformanceLayout,
  ToggleEditPerformanceMode,
  AboutShowFile,
  Merge,
};

enum class DocumentationMenuItemId : std::uint8_t { Find };

inline constexpr std::array<std::string_view, 9> kGlobalWindowMenuItemNames{
    "Acknowledgements", "Update", "Website", "Quit", "Documentation", "Close", "CloseWindows", "New", "Open"};

inline constexpr std::array<std::string_view, 24> kDocumentMenuItemNames{
    "New",         "Open",      "ConnectColab", "Close",       "Import",
    "Settings",    "Save",      "SaveAs",       "ExportTable", "ExportPDF",
    "OpenWidgetsWindow", "GoToCue", "Find",     "ZoomIn",      "ZoomOut",
    "SelectAll",   "ClearCueSelection", "Undo", "Redo",        "RenumberCues",
    "EditPerformanceLayout", "ToggleEditPerformanceMode", "AboutShowFile", "Merge"};

constexpr std::string_view name_of(GlobalWindowMenuItemId id) {
  return kGlobalWindowMenuItemNames[static_cast<std::size_t>(id)];
}
constexpr std::string_view name_of(DocumentMenuItemId id) {
  return kDocumentMenuItemNames[static_cast<std::size_t>(id)];
}
constexpr std::string_view name_of(DocumentationMenuItemId) { return "Find"; }

std::optional<GlobalWindowMenuItemId> global_menu_item_from_name(std::string_view name);
std::optional<DocumentMenuItemId> document_menu_item_from_name(std::string_view name);

struct GlobalItem {
  GlobalWindowMenuItemId item;
  bool operator==(const GlobalItem&) const = default;
};
struct DocumentItem {
  DocumentMenuItemId item;
  std::string window_label;
  bool operator==(const DocumentItem&) const = default;
};
// n: the 1-based position of a cue category in the show.
struct AddCueItem {
  std::uint8_t category_number;
  std::string window_label;
  bool operator==(const AddCueItem&) const = default;
};
struct RenumberCuesInCategoryItem {
  std::uint8_t category_number;
  std::string window_label;
  bool operator==(const RenumberCuesInCategoryItem&) const = default;
};
struct DocumentationItem {
  DocumentationMenuItemId item;
  std::string window_label;
  bool operator==(const DocumentationItem&) const = default;
};
struct RecentFileItem {
  std::string window_label;
  std::string path;
  bool operator==(const RecentFileItem&) const = default;
};

using AppMenuItemId =
    std::variant<GlobalItem, DocumentItem, AddCueItem, RenumberCuesInCategoryItem, DocumentationItem, RecentFileItem>;

std::string to_id(const AppMenuItemId& id);
// None for a text that is not a well-formed id; whether a window with the
// label exists is not checked.
std::optional<AppMenuItemId> from_id(std::string_view text);

// The window label an id carries; none for global items.
const std::string* window_label_of(const AppMenuItemId& id);

// The id of the placeholder of an empty recent-files list; not an id that
// `from_id` accepts, so choosing it does nothing.
inline constexpr std::string_view kEmptyRecentFilesId = "RecentFile:Empty";

}  // namespace menus
