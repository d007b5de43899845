#pragma once
// Commands that open windows, links and dialogs rather than touch a show.
#include "commands/command_table.hpp"

namespace commands {

boost::asio::awaitable<CommandResult> open_acknowledgements_window_command(CommandCall call);
boost::asio::awaitable<CommandResult> open_documentation_window_command(CommandCall call);
boost::asio::awaitable<CommandResult> open_widgets_window_command(CommandCall call);
boost::asio::awaitable<CommandResult> open_osc_log_window_command(CommandCall call);
boost::asio::awaitable<CommandResult> open_outgoing_osc_log_window_command(CommandCall call);
boost::asio::awaitable<CommandResult> open_external_url_command(CommandCall call);
boost::asio::awaitable<CommandResult> open_website_command(CommandCall call);
boost::asio::awaitable<CommandResult> report_error(CommandCall call);

// Only "https://", "http://" and "mailto:" links, compared byte for byte.
bool is_openable_link(std::string_view url);
inline constexpr std::string_view kRefusedLinkText = "Only http, https, and mailto links can be opened";

}  // namespace commands
