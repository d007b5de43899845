/*
 * Keeps two compile-time tables, one for global and one for document items, with the lookups that
 * read them. An id's numeric value is its row number, so a lookup needs no search and has no "not
 * found" result; a static_assert ties the tables to the ids and their name lists. The enabled
 * state of a document item follows from its row's mask and the current view mode.
 */
#pragma once
// The texts, shortcuts and enabling rules of the fixed menu items: one row
// per id, the same rows for every bar that places the item. Document items
// are enabled by the local user's view mode: bit i of the mask stands for
// the mode at position i (edit, performance, customize).
#include <array>
#include <cstdint>
#include <string_view>

#include "file_struct/view_settings.hpp"
#include "menu_bar_and_events/menu_item_ids.hpp"

namespace menus {

using file_struct::ShowViewMode;

// Has no mask, since global items do not depend on a view mode. The views point at string
// literals, so they stay valid for the whole run.
struct GlobalMenuBarItem {
  GlobalWindowMenuItemId id;
  std::string_view text;
  std::string_view accelerator;  // empty: no shortcut
};

// Each value is 1 shifted left by the mode's position in ShowViewMode: 1, 2 and 4 for positions 0,
// 1 and 2. Reordering that enum means changing these too; the static_assert below covers rows, not
// bits.
inline constexpr std::uint8_t kEdit = 1;
inline constexpr std::uint8_t kPerformance = 2;
inline constexpr std::uint8_t kCustomize = 4;
// 1 | 2 | 4 = 7. A further view mode needs its bit added here, or items meant for every mode would
// be disabled in it.
inline constexpr std::uint8_t kEveryMode = kEdit | kPerformance | kCustomize;

struct DocumentMenuBarItem {
  DocumentMenuItemId id;
  std::string_view text;
  std::string_view accelerator;
  std::uint8_t view_mode_mask;
};

// A new item needs an enumerator, a name in the name list and a row, all at the same position. Two
// rows share the text "Close Window" with different shortcuts, so a text does not identify an
// item; its id does.
inline constexpr std::array<GlobalMenuBarItem, 9> GLOBAL_MENU_BAR_ITEMS{{
    {GlobalWindowMenuItemId::Acknowledgements, "Acknowledgements and Legal", ""},
    {GlobalWindowMenuItemId::Update, "Check for Updates...", ""},
    {GlobalWindowMenuItemId::Website, "Open Website", ""},
    {GlobalWindowMenuItemId::Quit, "Quit", "CmdOrCtrl+Q"},
    {GlobalWindowMenuItemId::Documentation, "Open Documentation", ""},
    {GlobalWindowMenuItemId::Close, "Close Window", "CmdOrCtrl+W"},
    {GlobalWindowMenuItemId::CloseWindows, "Close Window", "Alt+F4"},
    {GlobalWindowMenuItemId::New, "New", "CmdOrCtrl+N"},
    {GlobalWindowMenuItemId::Open, "Open", "CmdOrCtrl+O"},
}};

// Row order is fixed by the ids. A mask such as kEdit | kCustomize is 5, which leaves Open
// disabled in performance mode alone.
inline constexpr std::array<DocumentMenuBarItem, 24> DOCUMENT_MENU_BAR_ITEMS{{
    {DocumentMenuItemId::New, "New", "CmdOrCtrl+N", kEveryMode},
    {DocumentMenuItemId::Open, "Open", "CmdOrCtrl+O", kEdit | kCustomize},
    {DocumentMenuItemId::ConnectColab, "Connect to Collaboration Server", "", kEdit},
    {DocumentMenuItemId::Close, "Close", "Ctrl+W", kEveryMode},
    {DocumentMenuItemId::Import, "Import PDF", "CmdOrCtrl+I", kEdit},
    {DocumentMenuItemId::Settings, "Show File Settings", "CmdOrCtrl+,", kEdit},
    {DocumentMenuItemId::Save, "Save", "CmdOrCtrl+S", kEveryMode},
    {DocumentMenuItemId::SaveAs, "Save As", "CmdOrCtrl+Shift+S", kEdit},
    {DocumentMenuItemId::ExportTable, "Export Table of Cues (CSV)...", "", kEdit},
    {DocumentMenuItemId::ExportPDF, "Export PDF...", "CmdOrCtrl+E", kEdit},
    {DocumentMenuItemId::OpenWidgetsWindow, "Open Widgets Window", "", kEveryMode},
    {DocumentMenuItemId::GoToCue, "Go to Cue", "CmdOrCtrl+G", kEveryMode},
    {DocumentMenuItemId::Find, "Find", "CmdOrCtrl+F", kEveryMode},
    {DocumentMenuItemId::ZoomIn, "Zoom In", "CmdOrCtrl+=", kEveryMode},
    {DocumentMenuItemId::ZoomOut, "Zoom Out", "CmdOrCtrl+-", kEveryMode},
    {DocumentMenuItemId::SelectAll, "Select All", "CmdOrCtrl+A", kEdit},
    {DocumentMenuItemId::ClearCueSelection, "Clear Cue Selection", "", kEdit},
    {DocumentMenuItemId::Undo, "Undo", "CmdOrCtrl+Z", kEdit},
    {DocumentMenuItemId::Redo, "Redo", "CmdOrCtrl+Shift+Z", kEdit},
    {DocumentMenuItemId::RenumberCues, "Renumber Cues", "", kEdit},
    {DocumentMenuItemId::EditPerformanceLayout, "Edit Performance Mode Layout", "", kEdit},
    {DocumentMenuItemId::ToggleEditPerformanceMode, "Toggle Edit/Performance Mode", "CmdOrCtrl+Enter",
     kEdit | kPerformance},
    {DocumentMenuItemId::AboutShowFile, "Show File Summary", "CmdOrCtrl+Y", kEveryMode},
    {DocumentMenuItemId::Merge, "Merge Show Files", "", kEdit},
}};

// Each row stands at the position of its id, so a lookup is an index.
constexpr bool rows_in_id_order() {
  // Also catches a forgotten row: the array's size is fixed, so the last element would be
  // value-initialised with id 0 and fail to match its position.
  for (std::size_t i = 0; i < GLOBAL_MENU_BAR_ITEMS.size(); ++i)
    if (static_cast<std::size_t>(GLOBAL_MENU_BAR_ITEMS[i].id) != i) return false;
  for (std::size_t i = 0; i < DOCUMENT_MENU_BAR_ITEMS.size(); ++i)
    if (static_cast<std::size_t>(DOCUMENT_MENU_BAR_ITEMS[i].id) != i) return false;
  // Equal lengths mean that no name lacks a row and no row lacks a name.
  return GLOBAL_MENU_BAR_ITEMS.size() == kGlobalWindowMenuItemNames.size() &&
         DOCUMENT_MENU_BAR_ITEMS.size() == kDocumentMenuItemNames.size();
}
static_assert(rows_in_id_order());

// The id is used as an index without a range check, so it must be a real enumerator, not a cast
// from an arbitrary number.
constexpr const GlobalMenuBarItem& get_global_menu_bar_item(GlobalWindowMenuItemId id) {
  return GLOBAL_MENU_BAR_ITEMS[static_cast<std::size_t>(id)];
}
constexpr const DocumentMenuBarItem& get_document_menu_bar_item(DocumentMenuItemId id) {
  return DOCUMENT_MENU_BAR_ITEMS[static_cast<std::size_t>(id)];
}

// Moves the mode's bit to the lowest place. With mask 5, performance (position 1) gives 5 >> 1 =
// 2, whose lowest bit is 0, so false; customize (position 2) gives 5 >> 2 = 1, so true.
constexpr bool mask_allows(std::uint8_t mask, ShowViewMode mode) {
  return (mask >> static_cast<unsigned>(mode)) & 1u;
}
constexpr bool enabled_in(DocumentMenuItemId id, ShowViewMode mode) {
  return mask_allows(get_document_menu_bar_item(id).view_mode_mask, mode);
}

}  // namespace menus
