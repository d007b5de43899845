#pragma once
// The migration from JSON texts: two text layouts and a cue list in, the
// report out. The core's synchronous command and the pages' WebAssembly
// module both answer with it.
#include <string>
#include <string_view>
#include <vector>

#include "pdf_migration/cue_records.hpp"
#include "pdf_migration/document_model.hpp"
#include "util/expected.hpp"

namespace pdf_migration {

// The JSON reader's message (with line and column) on failure.
util::Expected<std::vector<InputCue>, std::string> read_input_cues(std::string_view cues_json);
util::Expected<DocumentModel, std::string> read_document_model(std::string_view model_json);

// Fails with "Failed to parse original document model: ...", "Failed to
// parse replacement document model: ..." or "Failed to parse cues: ...",
// or when the layouts are too long to align.
util::Expected<MigrationReport, std::string> migrate_cue_positions(std::string_view old_model_json,
                                                                   std::string_view new_model_json,
                                                                   std::string_view cues_json);

// The same as the pages' export answers it: {"ok":<the report as compact
// JSON>} or {"error":"<the failure message>"}.
std::string migrate_cue_positions_answer(std::string_view old_model_json, std::string_view new_model_json,
                                         std::string_view cues_json);

}  // namespace pdf_migration
