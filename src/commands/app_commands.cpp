#include "commands/app_commands.hpp"

#include "dialogues/message_dialogs.hpp"
#include "runtime/actor_error.hpp"
#include "runtime/spawn.hpp"
#include "state/app_shell/managed_state.hpp"
#include "updates/check_updates.hpp"

namespace commands {
namespace {

// The restart takes the exit handshake's road: every open document may
// object first. Only a message that cannot be sent is reported here.
runtime::Task<void> request_restart(const app::AppHandle& app, app_shell::ManagedState* managed) {
  auto global = managed ? managed->global_state() : std::nullopt;
  if (!global) {
    co_await dialogues::error_message_report(app, std::string(runtime::text(runtime::ActorError::NotRunning)));
    co_return;
  }
  auto told = co_await global->tell(global_state::RequestAppExit{true});
  if (!told) co_await dialogues::error_message_report(app, std::string(runtime::text(told.error())));
}

}  // namespace

CommandResult is_debug(CommandCall&) { return Json(false); }

std::optional<app::WindowAction> double_click_action(const std::optional<std::string>& desktop_setting) {
  if (desktop_setting == "minimize") return app::WindowAction::Minimize;
  if (desktop_setting == "lower") return app::WindowAction::Lower;
  // "menu" would open the window manager's menu, which a page-drawn title
  // bar does not have.
  if (desktop_setting == "none" || desktop_setting == "menu") return std::nullopt;
  return app::WindowAction::ToggleMaximize;
}

CommandResult restart_app(CommandCall& call) {
  runtime::spawn(call.app->executor, request_restart(*call.app, call.managed), "restart");
  return Json(nullptr);
}

CommandResult check_for_updates_command(CommandCall& call) {
  updates::check_updates(*call.app, true);
  return Json(nullptr);
}

CommandResult title_bar_double_click(CommandCall& call) {
  app::Desktop* desktop = call.app->desktop;
  desktop->title_bar_double_click_action([desktop, label = call.window_label](std::optional<std::string> setting) {
    if (auto action = double_click_action(setting)) desktop->window_action(label, *action);
  });
  return Json(nullptr);
}

}  // namespace commands
