#pragma once
// The shared table of transform cases (tests/cases/transforms.json), read
// and run the same way natively and inside the WebAssembly test module, so
// both halves can be compared answer for answer.
//
// The table: {"documents": {name: definition}, "cases": [case]}. A
// definition is {"base": "newShow" or a document name or null, "edit":
// {JSON pointer: value}, "remove": [JSON pointer]}; "newShow" is the show
// document of a new show. A case names its "family" ("show", "showUi" or
// "session"), "transform" and "args", and its "state": a document name or a
// document written out, with its own "edit" and "remove" on top. Its
// expectations ("error", "expect", "texts", "absent", "ids", "unchanged") are checked
// by the native test; "firstId" (default 1) starts the counting id source.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/expected.hpp"

namespace transform_cases {

using Json = nlohmann::ordered_json;

struct CaseInput {
  std::string title;
  std::string family;
  std::string transform;
  Json state;
  Json args;
  uint64_t first_id = 1;
};

util::Expected<std::vector<CaseInput>, std::string> read_cases(const Json& table);

// One document of the table, built from its definition.
Json table_document(const Json& table, const std::string& name);

// {"ok": new document} or {"error": text}, as the pages' module answers.
std::string answer(const CaseInput& input);

// For the table's text: a JSON array of every case's answer text.
std::string all_answers(std::string_view table_text);
// For the table's text: a JSON array of {"family", "transform", "state",
// "args", "firstId"} per case, the document and arguments as JSON texts.
std::string all_inputs(std::string_view table_text);

}  // namespace transform_cases
