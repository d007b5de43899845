#pragma once
// Commands of the merge dialog: reading another show file, of any schema,
// for the page to merge into its own. Neither touches the calling document.
#include "commands/command_table.hpp"

namespace commands {

// {"showFile": show} of the file at "path".
boost::asio::awaitable<CommandResult> parse_shw_file_from_path(CommandCall call);
// The same for a file the user picks; null when the picker is cancelled.
boost::asio::awaitable<CommandResult> prepare_merge_shw_file(CommandCall call);

}  // namespace commands
