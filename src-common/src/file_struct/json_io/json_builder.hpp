#pragma once
// Builds a parsed JSON value from any source: the tolerant readers take their
// whole value this way, and parse_json_text turns text into a value with it.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "file_struct/json_io/source.hpp"

namespace file_struct::json_io {

// Appends to an object's entries. The entries' keys are const, so a growing
// vector would copy every value, the whole script PDF included; this moves
// them instead.
void append_entry(nlohmann::ordered_json::object_t::Container& entries, std::string key, nlohmann::ordered_json value);

// A member of the outermost object whose string value stays out of the
// parsed value (an empty string stands in its place) and is handed back as a
// view into the text instead: a show file's script PDF is read without a copy.
struct LiftedString {
  std::string_view key;
  std::optional<std::string_view> text;  // the last such value, when it had no escapes
};

// `head` has just been read from `source`; reads the rest of that value.
// A key given twice in one object keeps its first place and its last value.
bool build_json_rest(Source& source, const Head& head, nlohmann::ordered_json& out, LiftedString* lifted = nullptr);

}  // namespace file_struct::json_io
