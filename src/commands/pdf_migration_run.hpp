#pragma once
// Carrying a show's cues from the script PDF they sit on to a revised one:
// the work behind "migrate_cue_positions_from_pdfs", run on one blocking
// thread. It registers as a PDF inspection under the page's job id, so the
// page can cancel it; a cancelled migration answers nothing rather than a
// failure.
#include <optional>
#include <string>

#include "commands/command_request.hpp"
#include "commands/pdf_migration_progress.hpp"
#include "util/expected.hpp"

namespace commands {

struct PdfMigrationRequest {
  Bytes old_pdf;                              // the PDF the cues sit on now
  std::optional<Bytes> new_pdf;               // the revised PDF, when no import job holds it
  std::optional<std::string> new_pdf_job_id;  // the import job that holds it (preferred)
  std::string cues_json;                      // the cues' positions, as a JSON array
  std::optional<std::string> job_id;          // the inspection id the page cancels by
};

// The migration report as compact JSON text, nothing when it was cancelled,
// or the failure message. `send` gets each "PdfMigrationProgress" payload.
util::Expected<std::optional<std::string>, std::string> run_pdf_migration(PdfMigrationRequest request,
                                                                         const MigrationProgress::Send& send);

}  // namespace commands
