#pragma once
// The pieces every bar shares: the App submenu (named after the product),
// the Window and Help submenus, the "Open Recent" submenu with its item
// specs, and the About item's metadata.
//
// On this desktop the App submenu holds About, "Check for Updates...",
// "Acknowledgements and Legal", the document's "Show File Settings" where
// a bar has one, and "Quit" with the product name; the system-wide Services,
// Hide and Hide Others of other desktops have no counterpart here.
#include <optional>
#include <string>

#include "app/app_context.hpp"
#include "menu_bar_and_events/menu_items.hpp"
#include "menu_bar_and_events/recent_file.hpp"

namespace menus {

inline constexpr std::string_view kOpenRecentTitle = "Open Recent";
inline constexpr std::string_view kNoRecentFilesText = "No Recent Files";
inline constexpr std::string_view kHelpTitle = "Help";
inline constexpr std::string_view kWindowTitle = "Window";

// The path's last component, or the whole path when it has none.
std::string recent_file_menu_text(const std::string& path);
// An empty list gives the disabled "No Recent Files" placeholder; otherwise
// one spec for each of the first `kRecentFilesShown` files (the newest),
// enabled when `enabled` and the file exists.
ItemSpecs recent_file_menu_specs(const std::string& window_label, const RecentFiles& files, bool enabled);
MenuResult<std::vector<MenuNode>> build_recent_file_menu_items(const MenuApp& app, const std::string& window_label,
                                                               const RecentFiles& files, bool enabled);
MenuResult<MenuNode> build_recent_files_submenu(const MenuApp& app, const std::string& window_label,
                                                const RecentFiles& files, bool enabled);
// "Open Documentation" and "Open Website".
MenuResult<MenuNode> build_help_submenu(const MenuApp& app);
app::AboutMetadata build_about_metadata(const app::AppContext& context);
MenuApp menu_app(app::MenuLayer& layer, const app::AppContext& context);

// A document window whose bar is made: its label and the view mode that
// enables its document items.
struct DocumentBarWindow {
  std::string label;
  ShowViewMode mode = ShowViewMode::editMode;
};

// With a document window, "Show File Settings" stands before Quit.
MenuResult<MenuNode> build_app_submenu(const MenuApp& app, const DocumentBarWindow* settings_for = nullptr);
// Minimize, Zoom, then with a document window "Open Widgets Window", then
// Close Window.
MenuResult<MenuNode> build_window_submenu(const MenuApp& app, const DocumentBarWindow* widgets_for = nullptr);
// Cut, Copy and Paste as the platform makes them.
MenuEntries& add_cut_copy_paste(MenuEntries& entries);

}  // namespace menus
