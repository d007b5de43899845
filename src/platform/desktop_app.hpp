#pragma once
// The desktop shell as the rest of the program sees it: no GTK or WebKit
// type crosses this header.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/access_table.hpp"
#include "app/desktop.hpp"
#include "app/menu_layer.hpp"
#include "commands/command_request.hpp"
#include "menu_bar_and_events/event_bus.hpp"

namespace platform {

struct PageAsset {
  std::span<const uint8_t> bytes;
  std::string_view mime_type;
};

struct DesktopAppOptions {
  std::string app_id;
  std::function<std::optional<PageAsset>(std::string_view path)> find_asset;
  app::AccessTable access;
  // The single entry of page commands: false for an unknown name.
  std::function<bool(commands::CommandRequest&, commands::Resolver&)> dispatch;
  events::EventBus* events = nullptr;
  // Once, on the main thread, when the event loop has started: the set-up
  // hook. Files handed over at launch follow through `on_open_urls`.
  std::function<void()> on_setup;
  // Files the operating system asks the application to open, as file URLs,
  // at launch or later (a second launch hands its files to this instance).
  std::function<void(std::vector<std::string> urls)> on_open_urls;
  // A second launch without files.
  std::function<void()> on_reactivate;
  // A window was built and shows its page's address: it needs its menu bar.
  std::function<void(const std::string& label)> on_window_built;
  // The user chose the menu item `item_id` (by click or shortcut) in the bar
  // of the window `label`.
  std::function<void(const std::string& item_id, const std::string& label)> on_menu_item;
  // A window gained the focus.
  std::function<void(const std::string& label)> on_window_focused;
  // An exit was requested (the session, a signal, the last window closed,
  // or the application itself). True lets it proceed; false keeps running.
  std::function<bool()> on_exit_requested;
  // The user chose `path` in a save dialog a page opened.
  std::function<void(const std::string& path)> on_save_path_chosen;
};

// Sets what the web engine's processes inherit from this one. It changes the
// environment, so it runs before any other thread exists: first in main().
void prepare_page_process_environment();

// Runs the event loop until the application quits; returns the exit status.
// A restart requested meanwhile re-executes the program before returning.
int run_desktop_app(int argc, char** argv, DesktopAppOptions options);

// The GTK implementation of the desktop, usable from any thread.
app::Desktop& desktop();

// The GTK implementation of the native menus, usable from any thread
// through its `run`.
app::MenuLayer& menu_layer();

// Runs `fn` on the main thread (at once when already there).
void run_on_main_thread(std::function<void()> fn);

}  // namespace platform
