#include "commands/app_commands.hpp"

namespace commands {

CommandResult is_debug(CommandCall&) { return Json(false); }

std::optional<app::WindowAction> double_click_action(const std::optional<std::string>& desktop_setting) {
  if (desktop_setting == "minimize") return app::WindowAction::Minimize;
  if (desktop_setting == "lower") return app::WindowAction::Lower;
  // "menu" would open the window manager's menu, which a page-drawn title
  // bar does not have.
  if (desktop_setting == "none" || desktop_setting == "menu") return std::nullopt;
  return app::WindowAction::ToggleMaximize;
}

CommandResult title_bar_double_click(CommandCall& call) {
  app::Desktop* desktop = call.app->desktop;
  desktop->title_bar_double_click_action([desktop, label = call.window_label](std::optional<std::string> setting) {
    if (auto action = double_click_action(setting)) desktop->window_action(label, *action);
  });
  return Json(nullptr);
}

}  // namespace commands
