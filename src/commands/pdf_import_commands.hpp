#pragma once
// Commands of the PDF import dialog.
#include "commands/command_table.hpp"

namespace commands {

// The PDF path the desktop handed over for import, once; null afterwards.
CommandResult take_pending_pdf_import_command(CommandCall& call);

}  // namespace commands
