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
#include "commands/command_request.hpp"

namespace platform {

struct PageAsset {
  std::span<const uint8_t> bytes;
  std::string_view mime_type;
};

struct WindowSpec {
  std::string label;
  std::string page;  // URL path of the page, e.g. "/pages/welcome/index.html"
  std::string title;
  int width = 1024;
  int height = 768;
};

struct DesktopAppOptions {
  std::string app_id;
  std::function<std::optional<PageAsset>(std::string_view path)> find_asset;
  app::AccessTable access;
  std::function<bool(commands::CommandRequest, commands::Resolver)> dispatch;
  // Runs once on the main thread when the application starts, with the
  // files handed over on the command line.
  std::function<void(std::vector<std::string> files)> on_ready;
};

// Runs the event loop until the application quits; returns the exit status.
int run_desktop_app(int argc, char** argv, DesktopAppOptions options);

// Opens a window showing one of our pages, or brings an existing window
// with that label to the front. Main thread only.
void open_window(const WindowSpec& spec);

// Runs `fn` on the main thread (at once when already there).
void run_on_main_thread(std::function<void()> fn);

}  // namespace platform
