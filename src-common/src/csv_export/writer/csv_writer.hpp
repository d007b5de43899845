#pragma once
// The CSV text of a show's cue list: a standard table for spreadsheets, or a
// cue list that an ETC Eos console imports. Lines end with a line feed.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/expected.hpp"

namespace csv_export {

// RFC 4180 quoting: a field holding a double quote, comma, line feed or
// carriage return is enclosed in double quotes with its quotes doubled.
std::string escape_csv_field(std::string_view field);

// A standard table's text field: a field a spreadsheet would take for a
// formula (starting with =, +, - or @) gets a leading apostrophe, then quoting.
std::string escape_table_text_field(std::string_view field);

// cues and categories: the show's records in cue order; visible_category_ids:
// a list of id texts; options: {"format", "cueListNumber", "selectedColumns",
// "visibilityOption"}. The error names the argument that did not read.
util::Expected<std::string, std::string> cues_to_csv_string(const nlohmann::ordered_json& cues,
                                                            const nlohmann::ordered_json& categories,
                                                            const nlohmann::ordered_json& visible_category_ids,
                                                            const nlohmann::ordered_json& options);

}  // namespace csv_export
