#pragma once
// The one handler of chosen menu items (by click or by shortcut: both come
// here the same way). It reads the item's id and starts one task that
// carries the choice out: a page event to the window whose bar held the
// item (or to its document's script window), a window opened, focused or
// closed, a dialog, or a message to the global or a document actor. No
// menu item changes a show in the core.
#include <string>

#include "app/app_handle.hpp"
#include "state/app_shell/managed_state.hpp"

namespace app_shell {

struct MenuEventContext {
  const app::AppHandle* app = nullptr;
  ManagedState* managed = nullptr;  // outlives every menu task
};

// On the desktop's main thread; returns at once. `menu_window` is the
// window whose bar held the item, the window the user was in: it stands in
// for the focused window where an item's id names none.
void handle_app_menu_event(const MenuEventContext& context, const std::string& id_text,
                           const std::string& menu_window);

}  // namespace app_shell
