#include "commands/pdf_import_commands.hpp"

#include "commands/document_road.hpp"
#include "pdf_import/import_jobs.hpp"
#include "pdf_import/pending_import.hpp"
#include "runtime/actor_error.hpp"

namespace commands {

CommandResult take_pending_pdf_import_command(CommandCall&) {
  auto path = pdf_import::take_pending_pdf_import();
  return path ? Json(std::move(*path)) : Json(nullptr);
}

boost::asio::awaitable<CommandResult> new_document_from_pdf(CommandCall call) {
  const std::string job = call.args.text("importJobId");
  auto pdf = pdf_import::take_pdf_import(job);
  if (!pdf) co_return command_failure("PDF import job not found: " + job);
  auto global = global_state_of(call);
  if (!global) co_return command_failure(std::string(runtime::text(runtime::ActorError::NotRunning)));
  // Named: g++ 12 destroys a temporary of a co_await expression twice.
  global_state::InitializeDocumentInstanceActorFromPdf message{std::move(*pdf), call.args.optional_text("pdfPath")};
  auto created = co_await global->ask(std::move(message));
  if (!created) co_return command_failure(std::string(runtime::text(created.error())));
  // Called from the welcome page's import dialog: its window gives way to the show.
  if (*created) call.app->desktop->close_window(call.window_label);
  co_return Json(nullptr);
}

}  // namespace commands
