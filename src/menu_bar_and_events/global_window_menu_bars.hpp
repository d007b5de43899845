#pragma once
// The bars of the global windows: the welcome window's, the help window's,
// and the default bar of the About and update windows. Each holds the
// application-wide commands and no document command. The welcome bar (and
// any bar of this shape) is refreshed in place when it can be.
#include "menu_bar_and_events/shared_submenus.hpp"
#include "window_labels/window_labels.hpp"

namespace menus {

MenuResult<MenuNode> default_global_window_menu_bar(const MenuApp& app, const std::string& window_label,
                                                    const RecentFiles& files);
// The default bar with "Find" in its Edit submenu.
MenuResult<MenuNode> documentation_menu_bar(const MenuApp& app, const std::string& window_label,
                                            const RecentFiles& files);
MenuResult<MenuNode> welcome_menu_bar(const MenuApp& app, const std::string& window_label, const RecentFiles& files);

// Brings the global items' texts and enabled states into line and replaces
// the "Open Recent" items. False when the bar is not one of global items
// (a document or help item, an "Add Cue" submenu, or no "Open Recent"): the
// caller builds a new bar then. Errors stop the refresh where it is.
MenuResult<bool> update_welcome_menu_in_place(const MenuApp& app, MenuNode bar, const std::string& window_label,
                                              const RecentFiles& files);

// The bar of a global window (the window carries it as long as it lives):
// refreshed in place when it can be, made afresh and set otherwise. The
// mobile window has none. The error is the layer's text.
app::MenuDone set_global_window_menu(const MenuApp& app, window_labels::GlobalWindowLabels window,
                                     const std::string& window_label, const RecentFiles& files);

}  // namespace menus
