#pragma once
// Commands of collaboration: hosting the calling window's show and stopping,
// the role, address, client count and active users of its document, the
// name it works under, joining a host, and finding hosts on the network.
#include <string>

#include "commands/command_table.hpp"
#include "util/expected.hpp"

namespace commands {

inline constexpr const char* kUsernameRequiredText = "Enter a username before using collaboration.";

// The settings' user name, trimmed; the store's error text, or the text
// above when there is no usable name.
util::Expected<std::string, std::string> get_collaboration_username(const app::AppHandle& app);

boost::asio::awaitable<CommandResult> start_collaboration_server_command(CommandCall call);
boost::asio::awaitable<CommandResult> save_and_start_collaboration_server_command(CommandCall call);
boost::asio::awaitable<CommandResult> stop_collaboration_server_command(CommandCall call);
boost::asio::awaitable<CommandResult> get_collaboration_client_count_command(CommandCall call);
boost::asio::awaitable<CommandResult> get_collab_server_socket_address_command(CommandCall call);
boost::asio::awaitable<CommandResult> get_collaboration_role_command(CommandCall call);
boost::asio::awaitable<CommandResult> get_active_collaboration_usernames_command(CommandCall call);
boost::asio::awaitable<CommandResult> get_effective_username_command(CommandCall call);
boost::asio::awaitable<CommandResult> join_collaboration_server_command(CommandCall call);
boost::asio::awaitable<CommandResult> find_mdns_servers_command(CommandCall call);

}  // namespace commands
