/*
 * Carries a script PDF from a file to a new show. Loading puts the file into an import job, and
 * later commands name that job by its id to fetch, scan, check, optimize or open it. The heavy
 * work goes through on_blocking_pool while the waiting coroutine keeps alive the bytes, flags and
 * hooks it refers to. Scans, checks and optimizations have ids of their own, by which they can be
 * cancelled while running. new_document_from_pdf ends the path by clearing the import job, but
 * only after the show has opened.
 */
#include "commands/pdf_import_commands.hpp"

#include <future>
#include <memory>

#include "app/await_callback.hpp"
#include "commands/document_road.hpp"
#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "pdf_import/import_jobs.hpp"
#include "pdf_import/inspection_jobs.hpp"
#include "pdf_import/large_images.hpp"
#include "pdf_import/open_pdf_dialogue.hpp"
#include "pdf_import/optimization_jobs.hpp"
#include "pdf_import/optimize_pdf.hpp"
#include "pdf_import/pending_import.hpp"
#include "pdf_import/text_scan.hpp"
#include "runtime/actor_error.hpp"
#include "runtime/blocking.hpp"

namespace commands {
namespace {

const logging::Target log_target("orvelle::commands::pdf_import");

constexpr const char* kLargeImagesWarning =
    "Orvelle has detected that this PDF contains many large images and is likely a scanned script. It requires "
    "optimization before using. Orvelle recommends PDF exports containing text over scanned scripts where possible.";
constexpr const char* kImportDialogSource = "pdf_import_modal";

// Runs `work` on the blocking pool; a throw there is the text after `prefix`.
// By reference: g++ 12 destroys what a blocking lambda owns twice.
template <class Work>
boost::asio::awaitable<util::Expected<std::invoke_result_t<Work&>, std::string>> on_blocking_pool(
    const app::AppHandle& app, Work& work, const char* prefix) {
  using Result = std::invoke_result_t<Work&>;
  // The optional gives the runtime a result it can make empty, whatever type `work` returns.
  auto wrapped = [&work] { return std::optional<Result>(work()); };
  std::string failure;
  try {
    auto result = co_await runtime::run_blocking(blocking_pool(app), std::move(wrapped));
    // Only a throw becomes this function's error. When `work` itself returns an Expected, it
    // arrives nested inside this one, so callers check two levels: first the task, then its
    // result.
    co_return std::move(*result);
  } catch (const std::exception& error) {
    failure = std::string(prefix) + error.what();
  }
  co_return util::unexpected(std::move(failure));
}

Json file_data_json(const pdf_import::PdfImportFileData& data) {
  Json json = Json::object();
  json["jobId"] = data.job_id;
  json["fileName"] = data.file_name;
  json["filePath"] = data.file_path;
  return json;
}

Json scan_json(const pdf_import::PdfTextScan& scan) {
  Json json = Json::object();
  json["pageCount"] = scan.page_count;
  json["pagesWithText"] = scan.pages_with_text;
  json["totalWords"] = scan.total_words;
  json["isScanned"] = scan.is_scanned;
  return json;
}

Json progress_json(const pdf_import::PdfOptimizationProgress& progress) {
  Json json = Json::object();
  json["jobId"] = progress.job_id;
  json["fileName"] = progress.file_name;
  json["phase"] = std::string(pdf_import::phase_name(progress.phase));
  json["completedImages"] = progress.completed_images;
  json["totalImages"] = progress.total_images;
  // Without a source the key is left out, not sent as null.
  if (progress.source) json["source"] = *progress.source;
  return json;
}

// Sends "PdfOptimizationProgress" to the window that started the job; the
// error text when it could not be sent.
std::optional<std::string> send_progress(const app::AppHandle& app, const std::string& window,
                                         const pdf_import::PdfOptimizationProgress& progress) {
  auto sent = events::emit_event_to(*app.events, window, events::AppEvent::PdfOptimizationProgress, progress_json(progress));
  if (sent) return std::nullopt;
  return sent.error().text();
}

void report(const app::AppHandle& app, const pdf_import::OptimizationJob& job, pdf_import::OptimizationPhase phase,
            std::uint64_t completed, std::uint64_t total) {
  // A progress event that cannot be sent is only logged, so the optimization goes on without it.
  if (auto failed = send_progress(app, job.window_label(), job.progress(phase, completed, total)))
    log_target.error("[pdf-optimization] Could not report progress: {}", *failed);
}

// The failure dialog, shown from a blocking-pool thread, which waits until
// the user has dismissed it.
void show_failure_and_wait(const app::AppHandle& app, const std::string& window, const std::string& title,
                           const std::string& message) {
  // The callback shares ownership of the promise, so it stays alive until set_value has returned,
  // even if the waiting thread wakes and leaves first.
  auto answered = std::make_shared<std::promise<void>>();
  auto dismissed = answered->get_future();
  app::MessageDialog dialog{title, message, app::DialogKind::Error, std::nullopt, std::nullopt, window};
  app.desktop->show_message(std::move(dialog), [answered](bool) { answered->set_value(); });
  // Blocks the thread it runs on, so it must not be called from a thread the dialog needs to
  // deliver its answer.
  dismissed.wait();
}

boost::asio::awaitable<CommandResult> load_into_job(const app::AppHandle& app, std::filesystem::path path) {
  auto load = [&path] { return pdf_import::load_pdf_import_file(path); };
  auto loaded = co_await on_blocking_pool(app, load, "");
  // The first check catches a throw on the pool, the second an error the loader returned. Both
  // reach the page as their bare text, as the prefix is empty.
  if (!loaded) co_return command_failure(std::move(loaded.error()));
  if (!*loaded) co_return command_failure(std::move(loaded->error()));
  co_return file_data_json(**loaded);
}

}  // namespace

boost::asio::awaitable<CommandResult> load_pdf_import_file(CommandCall call) {
  co_return co_await load_into_job(*call.app, call.args.text("path"));
}

boost::asio::awaitable<CommandResult> pick_pdf_import_file(CommandCall call) {
  const app::AppHandle& app = *call.app;
  app::FileDialog dialog{"Pick a PDF or SHW file for your show's script",
                         {{"PDF", {"pdf"}}, {"SHW", {"shw"}}},
                         std::nullopt,
                         std::nullopt,
                         call.window_label};
  auto chosen = co_await app::await_callback<std::optional<std::string>>(
      [&app, &dialog](auto done) { app.desktop->pick_file(std::move(dialog), std::move(done)); });
  // A cancelled picker answers null, which the page can tell from a failed load.
  if (!chosen) co_return Json(nullptr);
  co_return co_await load_into_job(app, *chosen);
}

CommandResult get_pdf_import_bytes(CommandCall& call) {
  auto shared = pdf_import::get_pdf_import(call.args.text("importJobId"));
  if (!shared) return command_failure("PDF import job not found or already consumed");
  // The bytes are copied out and the job is not cleared, so the same id can still be used by the
  // other commands.
  return Json::binary(Bytes(*shared));
}

CommandResult clear_pdf_import_job(CommandCall& call) {
  pdf_import::clear_pdf_import_job(call.args.text("importJobId"));
  return Json(nullptr);
}

CommandResult take_pending_pdf_import_command(CommandCall&) {
  auto path = pdf_import::take_pending_pdf_import();
  return path ? Json(std::move(*path)) : Json(nullptr);
}

boost::asio::awaitable<CommandResult> scan_pdf_text_content(CommandCall call) {
  pdf_import::SharedPdf pdf;
  // Two ids play a part here: "importJobId" names the PDF to scan, and "jobId" names this scan so
  // that it can be cancelled. When both a job and raw "pdfData" are given, the job wins, and an
  // unknown job fails without falling back to the data.
  if (auto job = call.args.optional_text("importJobId")) {
    pdf = pdf_import::get_pdf_import(*job);
    if (!pdf) co_return command_failure("PDF import job not found: " + *job);
  } else if (auto data = call.args.take_optional_bytes("pdfData")) {
    pdf = std::make_shared<const pdf_import::PdfBytes>(std::move(*data));
  } else {
    co_return command_failure("Missing PDF data");
  }
  // Registered before the work is queued, so that a cancel sent after this
  // request always finds it.
  pdf_import::PdfInspectionJob inspection(call.args.optional_text("jobId"));
  auto scan = [&pdf, &inspection] { return pdf_import::scan_pdf_text(*pdf, &inspection.flag()); };
  auto scanned = co_await on_blocking_pool(*call.app, scan, "PDF scan task failed: ");
  if (!scanned) co_return command_failure(std::move(scanned.error()));
  // A finished scan is answered even if a cancel came in late; the cancelled flag is looked at
  // only when the scan returned an error.
  if (*scanned) co_return scan_json(**scanned);
  // A cancelled scan answers nothing rather than an error.
  if (inspection.cancelled()) co_return Json(nullptr);
  co_return command_failure(std::move(scanned->error()));
}

CommandResult cancel_pdf_inspection_command(CommandCall& call) {
  pdf_import::cancel_pdf_inspection(call.args.text("jobId"));
  return Json(nullptr);
}

boost::asio::awaitable<CommandResult> check_pdf_optimization(CommandCall call) {
  const std::string job = call.args.text("importJobId");
  auto pdf = pdf_import::get_pdf_import(job);
  if (!pdf) {
    // An unknown job or a failed inspection is logged and answered with null, the same as a PDF
    // without large images. Null thus means that there is no warning to show, not that the PDF was
    // inspected. Only a throw on the pool makes the command fail.
    log_target.error("[pdf-optimization] Import check failed: unknown job {}", job);
    co_return Json(nullptr);
  }
  pdf_import::PdfInspectionJob inspection(call.args.optional_text("jobId"));
  // Only whether large images were found leaves the pool: the parsed
  // document stays there.
  auto check = [&pdf, &inspection]() -> util::Expected<bool, std::string> {
    auto found = pdf_import::inspect_large_images(pdf, &inspection.flag());
    if (!found) return util::unexpected(std::move(found.error()));
    return !found->images.empty();
  };
  auto checked = co_await on_blocking_pool(*call.app, check, "PDF optimization check task failed: ");
  if (!checked) co_return command_failure(std::move(checked.error()));
  if (!*checked) {
    log_target.error("[pdf-optimization] Import check inspection failed: {}", checked->error());
    co_return Json(nullptr);
  }
  // Three levels are unwrapped by now: `checked` tells whether the task ran through, `*checked`
  // whether the inspection worked, and `**checked` whether it found large images.
  co_return **checked ? Json(kLargeImagesWarning) : Json(nullptr);
}

// The answer is null whether the PDF was rewritten, left as it was or the work was cancelled; the
// page learns how it ended from the last progress event. Rewritten bytes take the old ones' place
// under the same import job id, so the page goes on with the id it has.
boost::asio::awaitable<CommandResult> optimize_pdf_for_import(CommandCall call) {
  const app::AppHandle& app = *call.app;
  const std::string import_job = call.args.text("importJobId");
  auto pdf = pdf_import::get_pdf_import(import_job);
  if (!pdf) co_return command_failure("PDF import job not found: " + import_job);
  // Declared before the hooks and the pool work, which refer to it for its cancel flag, window and
  // progress. It has to live until on_blocking_pool has returned.
  pdf_import::OptimizationJob job(call.window_label, call.args.text("fileName"), std::string(kImportDialogSource));
  // No images have been counted yet, so both numbers are 0.
  report(app, job, pdf_import::OptimizationPhase::Scanning, 0, 0);

  pdf_import::OptimizationHooks hooks;
  hooks.cancel = &job.flag();
  hooks.progress = [&app, &job](std::uint64_t completed, std::uint64_t total) {
    report(app, job, pdf_import::OptimizationPhase::Optimizing, completed, total);
  };
  // Called during the optimization on its pool thread, which is what allows it to wait for the
  // user. The final progress event is therefore sent only after the dialog has been dismissed.
  hooks.show_failure = [&app, &job](const std::string& title, const std::string& message) {
    show_failure_and_wait(app, job.window_label(), title, message);
  };
  auto optimize = [&pdf, &hooks, &import_job] {
    auto result = pdf_import::optimize_pdf_for_import_blocking(pdf, hooks);
    // A job the page cleared meanwhile (a cancelled import) is not made
    // again.
    if (result.rewritten) pdf_import::replace_pdf_import(import_job, std::move(*result.rewritten));
    // on_blocking_pool wraps the result in an optional, which cannot hold void, so the work
    // returns a value that is not used.
    return true;
  };
  auto done = co_await on_blocking_pool(app, optimize, "PDF optimization task failed: ");
  if (!done) co_return command_failure(std::move(done.error()));
  // Finished means that the work ended without a cancel; it is also sent when there was nothing to
  // rewrite.
  report(app, job,
         job.cancelled() ? pdf_import::OptimizationPhase::Cancelled : pdf_import::OptimizationPhase::Finished, 0, 0);
  co_return Json(nullptr);
}

CommandResult cancel_pdf_optimization_command(CommandCall& call) {
  const app::AppHandle& app = *call.app;
  const std::string& window = call.window_label;
  // The calling window is passed along with the job id, and progress sent through the callback
  // goes to that window. A returned text is the reason for refusing and becomes the command
  // failure; no text means that the cancel was accepted.
  auto refused = pdf_import::cancel_pdf_optimization(
      call.args.text("jobId"), window,
      [&app, &window](const pdf_import::PdfOptimizationProgress& progress) { return send_progress(app, window, progress); });
  if (refused) return command_failure(std::move(*refused));
  return Json(nullptr);
}

boost::asio::awaitable<CommandResult> new_document_from_pdf(CommandCall call) {
  const std::string job = call.args.text("importJobId");
  auto pdf = pdf_import::get_pdf_import(job);
  if (!pdf) co_return command_failure("PDF import job not found: " + job);
  auto global = global_state_of(call);
  if (!global) co_return command_failure(std::string(runtime::text(runtime::ActorError::NotRunning)));
  // Named: g++ 12 destroys a temporary of a co_await expression twice.
  global_state::InitializeDocumentInstanceActorFromPdf message{Bytes(*pdf), call.args.optional_text("pdfPath")};
  auto created = co_await global->ask(std::move(message));
  // An error here means that the actor could not be asked. A reply that tests false means that it
  // was asked but opened no show. Neither path clears the job or closes the window.
  if (!created) co_return command_failure(std::string(runtime::text(created.error())));
  // The actor has told the user why; the job stays so the page can try again.
  if (!*created) co_return command_failure("the new show could not be opened; the PDF is kept for another try");
  // The job is cleared and the window asked to close only once the show exists. Doing either
  // earlier would leave the user without the PDF or the dialog for another try.
  pdf_import::clear_pdf_import_job(job);
  // Called from the welcome page's import dialog: its window gives way to the show.
  ask_window_to_close(*call.app, call.managed, call.window_label);
  co_return Json(nullptr);
}

}  // namespace commands
