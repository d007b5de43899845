/*
 * Moves cue positions from an old script layout to a new one, in two ways. The first takes PDFs,
 * hands the whole run to the blocking pool and turns its outcome into the report, null or a
 * failure. The second gets both layouts as JSON and finishes the work before it returns.
 */
#include "commands/pdf_migration_commands.hpp"

#include <exception>
#include <optional>

#include "commands/pdf_migration_run.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "pdf_migration/migrate_cue_positions.hpp"
#include "runtime/blocking.hpp"

namespace commands {

boost::asio::awaitable<CommandResult> migrate_cue_positions_from_pdfs(CommandCall call) {
  PdfMigrationRequest request{call.args.take_bytes("oldPdfData"), call.args.take_optional_bytes("newPdfData"),
                              call.args.optional_text("newPdfJobId"), call.args.text("cuesJson"),
                              call.args.optional_text("jobId")};
  app::EmitEvent* sender = call.app->events;
  const MigrationProgress::Send send = [sender](const Json& payload) {
    // A failed send changes nothing.
    (void)events::emit_event(*sender, events::AppEvent::PdfMigrationProgress, payload);
  };
  // Wrapped: the blocking pool needs a result it can default. By reference:
  // g++ 12 destroys what the blocking lambda owns twice.
  auto work = [&request, &send] { return std::optional(run_pdf_migration(std::move(request), send)); };
  // Three layers: the outer optional is the wrapper for the pool, the Expected tells failure from
  // success, and the inner optional is empty when the run was cancelled.
  std::optional<util::Expected<std::optional<std::string>, std::string>> outcome;
  try {
    // The work moves the request out of this frame, so it can run only once, and the frame must
    // live until it ends.
    outcome = co_await runtime::run_blocking(call.app->executor, std::move(work));
  } catch (const std::exception& e) {
    co_return command_failure(std::string("PDF migration task failed: ") + e.what());
  }
  if (!*outcome) co_return command_failure(std::move(outcome->error()));
  co_return **outcome ? Json(std::move(***outcome)) : Json(nullptr);
}

CommandResult migrate_cue_positions(CommandCall& call) {
  auto report = pdf_migration::migrate_cue_positions(call.args.text("oldDocJson"), call.args.text("newDocJson"),
                                                     call.args.text("cuesJson"));
  if (!report) return command_failure(std::move(report.error()));
  return Json(report->to_json());
}

}  // namespace commands
