#pragma once
// Builds a parsed JSON value from any source: the tolerant readers take their
// whole value this way, and parse_json_text turns text into a value with it.
#include <nlohmann/json.hpp>

#include "file_struct/json_io/source.hpp"

namespace file_struct::json_io {

// `head` has just been read from `source`; reads the rest of that value.
// A key given twice in one object keeps its first place and its last value.
bool build_json_rest(Source& source, const Head& head, nlohmann::ordered_json& out);

}  // namespace file_struct::json_io
