#pragma once
// Commands of the PDF import dialog.
#include "commands/command_table.hpp"

namespace commands {

// The PDF path the desktop handed over for import, once; null afterwards.
CommandResult take_pending_pdf_import_command(CommandCall& call);
// A new, unsaved show around the import job's PDF; the job is used up.
boost::asio::awaitable<CommandResult> new_document_from_pdf(CommandCall call);

}  // namespace commands
