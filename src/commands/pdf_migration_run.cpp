/*
 * Runs one migration from start to end: it extracts a text model from each PDF, aligns the two in
 * an engine, moves the cues through it and writes the report. The steps share one cancel flag,
 * owned by the inspection job, and one progress object. After a step that can be cancelled the
 * flag is looked at before the step's error, so a cancel is answered as an empty success.
 */
#include "commands/pdf_migration_run.hpp"

#include <span>

#include "pdf_import/import_jobs.hpp"
#include "pdf_import/inspection_jobs.hpp"
#include "pdf_migration/migrate_cue_positions.hpp"
#include "pdf_migration/migration.hpp"
#include "pdf_text/pdf_document_model.hpp"

namespace commands {
namespace {

using Outcome = util::Expected<std::optional<std::string>, std::string>;

// A success that holds no report, which callers must keep apart from a failure.
Outcome cancelled() { return std::optional<std::string>(); }

// The revised PDF: the import job's bytes (the job stays), else the page's.
util::Expected<pdf_import::SharedPdf, std::string> revised_pdf(PdfMigrationRequest& request) {
  // A given job id decides alone: if the job is not found the run fails, even when the page sent
  // bytes as well.
  if (request.new_pdf_job_id) {
    if (auto held = pdf_import::get_pdf_import(*request.new_pdf_job_id)) return held;
    return util::unexpected("PDF import job not found: " + *request.new_pdf_job_id);
  }
  if (!request.new_pdf) return util::unexpected(std::string("Missing replacement PDF data"));
  return std::make_shared<const Bytes>(std::move(*request.new_pdf));
}

}  // namespace

Outcome run_pdf_migration(PdfMigrationRequest request, const MigrationProgress::Send& send) {
  // Registered first, so that every progress event can name the job.
  const pdf_import::PdfInspectionJob job(std::move(request.job_id));
  // Points into the job, which therefore has to outlive the steps below.
  const pdf_migration::CancelFlag* cancel = &job.flag();
  MigrationProgress progress(job.id(), send);
  progress.start();

  auto revised = revised_pdf(request);
  if (!revised) return job.cancelled() ? cancelled() : Outcome(util::unexpected(std::move(revised.error())));

  auto old_model = pdf_document_model::extract_document_model(
      request.old_pdf, [&](size_t done, size_t total) { progress.extracted_old(done, total); }, cancel);
  if (!old_model) return job.cancelled() ? cancelled() : Outcome(util::unexpected(std::move(old_model.error())));
  // The text model is enough from here on, so the old bytes are freed before the second PDF is
  // extracted.
  request.old_pdf = {};
  auto new_model = pdf_document_model::extract_document_model(
      **revised, [&](size_t done, size_t total) { progress.extracted_new(done, total); }, cancel);
  if (!new_model) return job.cancelled() ? cancelled() : Outcome(util::unexpected(std::move(new_model.error())));
  // Gives up this run's share; an import job that holds the PDF keeps its own.
  revised->reset();
  progress.aligning_starts();

  auto cues = pdf_migration::read_input_cues(request.cues_json);
  if (!cues) return util::unexpected(std::move(cues.error()));
  auto engine = pdf_migration::MigrationEngine::new_with_progress(
      std::move(*old_model), std::move(*new_model), pdf_migration::MigrationConfig::defaults(),
      [&](size_t done, size_t total) { progress.aligned(done, total); }, cancel);
  if (job.cancelled()) return cancelled();
  if (!engine) return util::unexpected(std::move(engine.error()));

  progress.matching_starts();
  auto migrated = engine->migrate_all_with_progress(
      *cues, [&](size_t done, size_t total) { progress.matched(done, total); }, cancel);
  // The matching step returns no error, so only the flag shows that its result must be dropped.
  if (job.cancelled()) return cancelled();
  progress.done();
  return std::optional(pdf_migration::MigrationReport::from_migrated(std::move(migrated)).to_json());
}

}  // namespace commands
