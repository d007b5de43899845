#pragma once
// Commands of a document page: its replicas, its PDF, its edited mark, its
// saves and its window geometry. Each goes to the calling window's document.
#include <array>
#include <string>
#include <string_view>

#include "commands/command_table.hpp"
#include "file_struct/show_file.hpp"

namespace commands {

inline constexpr std::array<std::string_view, 2> kDocKindNames{"show", "session"};
inline constexpr std::array<std::string_view, 4> kDocumentWindowTypeNames{"Pdf", "Widgets", "OscLog",
                                                                          "OutgoingOscLog"};

// The value read as a show (a `ShowFile` in the `std::any`), or the
// reader's text.
util::Expected<std::any, std::string> read_show_file(Json&& value);
// Whether the value reads as a window state; the reader's text when not.
std::string check_document_window_state(const Json& value);
// The "showFile" argument, which the dispatcher has read (taken: a second
// call gives an empty show).
file_struct::ShowFile show_argument(CommandCall& call);

boost::asio::awaitable<CommandResult> get_crdt_snapshot_command(CommandCall call);
boost::asio::awaitable<CommandResult> process_internal_crdt_event_command(CommandCall call);
boost::asio::awaitable<CommandResult> sync_crdt_vv_command(CommandCall call);
// The calling window's document of the given kind, whole, as its record's JSON.
boost::asio::awaitable<CommandResult> get_crdt_root_state_command(CommandCall call);
boost::asio::awaitable<CommandResult> get_document_pdf(CommandCall call);
// The script PDF's length and name, then its bytes in ranges: the viewer
// draws the first page before the whole file has crossed.
boost::asio::awaitable<CommandResult> get_document_pdf_info(CommandCall call);
boost::asio::awaitable<CommandResult> get_document_pdf_range(CommandCall call);
boost::asio::awaitable<CommandResult> mark_document_edited_command(CommandCall call);
boost::asio::awaitable<CommandResult> save_showfile_command(CommandCall call);
boost::asio::awaitable<CommandResult> save_as_showfile_command(CommandCall call);
boost::asio::awaitable<CommandResult> set_document_window_state_command(CommandCall call);

}  // namespace commands
