#pragma once
// Commands that act on the application or the calling window rather than
// on a document.
#include <optional>
#include <string>

#include "app/desktop.hpp"
#include "commands/command_table.hpp"

namespace commands {

CommandResult is_debug(CommandCall& call);
// Answers null at once; the restart follows once every document agreed.
CommandResult restart_app(CommandCall& call);
CommandResult title_bar_double_click(CommandCall& call);
// Starts a user's update check and answers null at once.
CommandResult check_for_updates_command(CommandCall& call);

// What a double click on the page-drawn title bar does, from the desktop's
// own setting for title bars: "minimize", "lower" and "none"/"menu" as the
// desktop says, anything else (or no setting) toggles maximised.
std::optional<app::WindowAction> double_click_action(const std::optional<std::string>& desktop_setting);

}  // namespace commands
