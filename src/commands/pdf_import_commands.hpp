#pragma once
// Commands of the PDF import dialog: loading a file into an import job, its
// text scan and image check, the optimisation with its progress events, the
// cancels, the job's bytes, and a new show from the job. The PDF work runs
// on the runtime's blocking pool.
#include "commands/command_table.hpp"

namespace commands {

boost::asio::awaitable<CommandResult> load_pdf_import_file(CommandCall call);
boost::asio::awaitable<CommandResult> pick_pdf_import_file(CommandCall call);
CommandResult get_pdf_import_bytes(CommandCall& call);
CommandResult clear_pdf_import_job(CommandCall& call);
// The PDF path the desktop handed over for import, once; null afterwards.
CommandResult take_pending_pdf_import_command(CommandCall& call);

boost::asio::awaitable<CommandResult> scan_pdf_text_content(CommandCall call);
CommandResult cancel_pdf_inspection_command(CommandCall& call);
boost::asio::awaitable<CommandResult> check_pdf_optimization(CommandCall call);
boost::asio::awaitable<CommandResult> optimize_pdf_for_import(CommandCall call);
CommandResult cancel_pdf_optimization_command(CommandCall& call);

// A new, unsaved show around the import job's PDF. The job goes once the
// show is open; when it cannot be made the job stays for another try.
boost::asio::awaitable<CommandResult> new_document_from_pdf(CommandCall call);

}  // namespace commands
