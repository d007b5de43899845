#pragma once
// The settings commands: the user's application-wide preferences in the
// settings file. They never fail towards the page: when the store cannot be
// opened the settings error dialog is shown and the setting's fallback is
// answered.
#include <array>
#include <string_view>

#include "commands/command_table.hpp"

namespace commands {

inline constexpr std::array<std::string_view, 3> kUserThemeNames{"system", "light", "dark"};
inline constexpr std::array<std::string_view, 3> kPdfContentThemeNames{"light", "followAppTheme", "dark"};

CommandResult get_autoupdate(CommandCall& call);
CommandResult set_autoupdate(CommandCall& call);
CommandResult get_theme_value(CommandCall& call);
CommandResult set_theme_value(CommandCall& call);
CommandResult get_pdf_content_theme_value(CommandCall& call);
CommandResult set_pdf_content_theme_value(CommandCall& call);
CommandResult get_username_command(CommandCall& call);
CommandResult set_username_command(CommandCall& call);
CommandResult set_documentation_last_page_command(CommandCall& call);
CommandResult log_frontend(CommandCall& call);

}  // namespace commands
