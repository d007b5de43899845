#pragma once
// Commands on files: opening shows and PDFs as documents, the recent-file
// list, writing files the pages composed, and the unreadable-PDF notice.
#include <string>

#include "commands/command_table.hpp"

namespace commands {

boost::asio::awaitable<CommandResult> new_window_open_file(CommandCall call);
boost::asio::awaitable<CommandResult> new_blank_file(CommandCall call);
boost::asio::awaitable<CommandResult> new_window_with_file(CommandCall call);

boost::asio::awaitable<CommandResult> get_recent_file_paths(CommandCall call);
boost::asio::awaitable<CommandResult> remove_recent_file_entry_command(CommandCall call);
boost::asio::awaitable<CommandResult> delete_recent_file_command(CommandCall call);
boost::asio::awaitable<CommandResult> reveal_recent_file_in_folder_command(CommandCall call);

boost::asio::awaitable<CommandResult> save_string(CommandCall call);
boost::asio::awaitable<CommandResult> save_pdf_file(CommandCall call);
CommandResult corrupted_pdf_message(CommandCall& call);

// The paths the user chose in a native save dialog during this run. Pages
// may write text files only there; any other path is asked for again.
void remember_chosen_save_path(const std::string& path);
bool was_chosen_save_path(const std::string& path);

// A PDF export's name beside its show: "Show.shw" -> "Show.pdf".
std::string pdf_name_for_show(std::string file_name);
// The chosen export path with the extension "pdf" (exactly, case-sensitive).
std::string with_pdf_extension(const std::string& path);

}  // namespace commands
