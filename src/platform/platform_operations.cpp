// The platform operations pages may call on their own window (the page draws
// its own title bar). Which ones are allowed is decided by the access table
// before this runs.
#include "platform/shell.hpp"

namespace platform {
namespace {

GtkWindow* window_of(const std::string& label) {
  auto it = shell().windows.find(label);
  return it == shell().windows.end() ? nullptr : it->second.window;
}

}  // namespace

commands::CommandReply run_platform_operation(const std::string& name, const commands::Json& /*args*/,
                                              const std::string& label) {
  using commands::CommandReply;
  GtkWindow* window = window_of(label);
  if (!window) return CommandReply::failure("This page has no window");
  const std::string op = name.substr(app::kPlatformPrefix.size());
  if (op == "window.close") {
    gtk_window_close(window);
    return CommandReply::json(nullptr);
  }
  if (op == "window.minimize") {
    gtk_window_iconify(window);
    return CommandReply::json(nullptr);
  }
  if (op == "window.toggle_maximize" || op == "window.internal_toggle_maximize") {
    if (gtk_window_is_maximized(window))
      gtk_window_unmaximize(window);
    else
      gtk_window_maximize(window);
    return CommandReply::json(nullptr);
  }
  if (op == "window.is_maximized") return CommandReply::json(static_cast<bool>(gtk_window_is_maximized(window)));
  if (op == "window.title") {
    const char* title = gtk_window_get_title(window);
    return CommandReply::json(title ? title : "");
  }
  return CommandReply::failure("Platform operation " + op + " is not available");
}

}  // namespace platform
