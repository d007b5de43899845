// Native half of the shared cue-migration table for the pages' tests:
//   cue_migration_cases_tool
// prints, for every case of tests/cases/cue_migration.json, the three texts
// handed to the migration and the native answer, as one JSON array; the
// pages' test runs the same texts through the WebAssembly export and
// expects the same answers byte for byte.
#include <iostream>

#include "layout_notation.hpp"
#include "pdf_migration/migrate_cue_positions.hpp"

int main() {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& test_case : layout_notation::load_cases()) {
    const auto texts = layout_notation::case_texts(test_case);
    out.push_back({{"name", test_case.at("name")},
                   {"old", texts.old_model},
                   {"new", texts.new_model},
                   {"cues", texts.cues},
                   {"answer", pdf_migration::migrate_cue_positions_answer(texts.old_model, texts.new_model, texts.cues)}});
  }
  std::cout << out.dump() << "\n";
  return 0;
}
