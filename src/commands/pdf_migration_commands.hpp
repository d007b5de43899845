#pragma once
// Commands that carry a show's cue positions over to a revised script PDF.
#include <boost/asio/awaitable.hpp>

#include "commands/command_table.hpp"

namespace commands {

// Both PDFs' text, aligned and the cues migrated on a blocking thread, with
// "PdfMigrationProgress" events; the report as JSON text, or null when the
// page cancelled it through its inspection id.
boost::asio::awaitable<CommandResult> migrate_cue_positions_from_pdfs(CommandCall call);
// The same between two text layouts given as JSON; no progress, no cancel.
CommandResult migrate_cue_positions(CommandCall& call);

}  // namespace commands
