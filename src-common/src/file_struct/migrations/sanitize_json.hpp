#pragma once
// Reference repair on a show's JSON text, as the pages' module offers it:
// the core and the module give the same bytes for the same text.
#include <string>
#include <string_view>

namespace file_struct {

// The answer of the pages' export: {"ok":<the repaired show as compact
// JSON>}, or {"error":"Failed to parse show file: <the reader's error>"} for
// a text the current reader refuses.
std::string sanitize_show_file_references_answer(std::string_view show_json);

}  // namespace file_struct
