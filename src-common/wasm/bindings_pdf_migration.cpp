// Cue-position migration for the pages: two text layouts and the cues as
// JSON texts in, {"ok": report} or {"error": text} out, as the core answers.
#include <emscripten/bind.h>

#include "binding_result.hpp"
#include "pdf_migration/migrate_cue_positions.hpp"

namespace {

std::string migrate_cue_positions(const std::string& old_model_json, const std::string& new_model_json,
                                  const std::string& cues_json) {
  return bindings::guarded(
      [&] { return pdf_migration::migrate_cue_positions_answer(old_model_json, new_model_json, cues_json); });
}

}  // namespace

EMSCRIPTEN_BINDINGS(pdf_migration) { emscripten::function("migrate_cue_positions", &migrate_cue_positions); }
