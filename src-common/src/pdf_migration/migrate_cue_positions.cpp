/*
 * Runs a whole migration from three JSON texts and yields either the report or a single error
 * message. Each text is parsed into its own type, old layout first, then new layout, then cues,
 * and the first failure ends the run with a prefix naming the input at fault. The parsed layouts
 * go to the engine, which aligns their lines before any cue is moved. The last function turns
 * either result into one JSON string.
 */
#include "pdf_migration/migrate_cue_positions.hpp"

#include <nlohmann/json.hpp>

#include "file_struct/json_io/json_io.hpp"
#include "pdf_migration/migration.hpp"

namespace pdf_migration {
namespace {

template <class T>
util::Expected<T, std::string> read_json(std::string_view text) {
  auto read = json_io::read_text<T>(text);
  if (!read) return util::unexpected(read.error().text());
  return std::move(*read);
}

}  // namespace

util::Expected<std::vector<InputCue>, std::string> read_input_cues(std::string_view cues_json) {
  return read_json<std::vector<InputCue>>(cues_json);
}

util::Expected<DocumentModel, std::string> read_document_model(std::string_view model_json) {
  return read_json<DocumentModel>(model_json);
}

util::Expected<MigrationReport, std::string> migrate_cue_positions(std::string_view old_model_json,
                                                                   std::string_view new_model_json,
                                                                   std::string_view cues_json) {
  auto old_model = read_document_model(old_model_json);
  if (!old_model) return util::unexpected("Failed to parse original document model: " + old_model.error());
  auto new_model = read_document_model(new_model_json);
  if (!new_model) return util::unexpected("Failed to parse replacement document model: " + new_model.error());
  auto cues = read_input_cues(cues_json);
  if (!cues) return util::unexpected("Failed to parse cues: " + cues.error());
  // The empty callback and null flag mean no progress is reported and nothing can cancel, so the
  // report covers the full cue list.
  auto engine = MigrationEngine::new_with_progress(std::move(*old_model), std::move(*new_model),
                                                   MigrationConfig::defaults(), Progress{}, nullptr);
  if (!engine) return util::unexpected(std::move(engine.error()));
  return MigrationReport::from_migrated(engine->migrate_all_with_progress(*cues, Progress{}, nullptr));
}

std::string migrate_cue_positions_answer(std::string_view old_model_json, std::string_view new_model_json,
                                         std::string_view cues_json) {
  auto report = migrate_cue_positions(old_model_json, new_model_json, cues_json);
  if (!report) {
    nlohmann::ordered_json error = nlohmann::ordered_json::object();
    error["error"] = report.error();
    // The replace handler substitutes U+FFFD for invalid UTF-8 in the message, where the default
    // handler would throw.
    return error.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  // The report is already JSON text, so it is spliced in unquoted.
  return "{\"ok\":" + report->to_json() + "}";
}

}  // namespace pdf_migration
