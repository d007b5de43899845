#pragma once
// Hand-made text layouts for the migration tests, written compactly:
//
//   {"pages": [["Enter the GUARD.", {"text": "HAMLET.", "x": 200}], []],
//    "top": 700, "lineHeight": 20, "charWidth": 6, "left": 72}
//
// Line k of a page has its baseline at top - k x lineHeight; its words
// (split at single spaces) sit at left (or the line's own "x") plus
// charWidth per byte before them, 2 points below and 8 above the baseline.
// Settings are optional (the values above are the defaults).
#include <string>

#include <nlohmann/json.hpp>

#include "pdf_migration/document_model.hpp"

namespace layout_notation {

pdf_migration::DocumentModel expand(const nlohmann::json& layout);

// The model as the JSON text the migration reads.
std::string model_json(const pdf_migration::DocumentModel& model);

// The three texts a case of tests/cases/cue_migration.json hands to the
// migration: its layouts expanded ("old", "new") or given as text
// ("oldText", "newText"), and its cues ("cues", or "cuesText").
struct CaseTexts {
  std::string old_model, new_model, cues;
};
CaseTexts case_texts(const nlohmann::json& test_case);

nlohmann::json load_cases();  // the "cases" of the shared table

}  // namespace layout_notation
