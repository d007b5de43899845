#pragma once
// Commands of a show's OSC: switching its server and changing where it
// listens, reading and clearing its message logs, sending a cue's OSC
// message, and the network interfaces a server can listen on. Each goes to
// the calling window's document.
#include <array>
#include <string>
#include <string_view>

#include "commands/command_table.hpp"

namespace commands {

// The two values of OscServerToggleEnabledResult, the "enabled" argument of
// "set_osc_server_enabled", which the command answers back.
inline constexpr std::array<std::string_view, 2> kOscServerToggleEnabledResultNames{"enabled", "disabled"};

// Whether the value reads as the arguments of "send_osc_command", or as a
// network interface; the reader's text when not.
std::string check_send_osc_arguments(const Json& value);
std::string check_network_interface(const Json& value);

boost::asio::awaitable<CommandResult> get_server_status(CommandCall call);
boost::asio::awaitable<CommandResult> get_osc_server_enabled(CommandCall call);
boost::asio::awaitable<CommandResult> set_osc_server_enabled(CommandCall call);
boost::asio::awaitable<CommandResult> get_osc_network_settings(CommandCall call);
boost::asio::awaitable<CommandResult> set_osc_network_settings(CommandCall call);
boost::asio::awaitable<CommandResult> get_osc_message_log_command(CommandCall call);
boost::asio::awaitable<CommandResult> clear_osc_message_log_command(CommandCall call);
boost::asio::awaitable<CommandResult> get_osc_send_log_command(CommandCall call);
boost::asio::awaitable<CommandResult> clear_osc_send_log_command(CommandCall call);
boost::asio::awaitable<CommandResult> send_osc_command(CommandCall call);
boost::asio::awaitable<CommandResult> get_available_hosting_interfaces(CommandCall call);

}  // namespace commands
