// Room csv_export/writer: the CSV text of the cue list, in either format.

#include "csv_export/writer/csv_writer.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "csv_export/csv_options.hpp"
#include "file_struct/cue.hpp"
#include "file_struct/cue_category.hpp"
#include "file_struct/json_io/json_io.hpp"

namespace csv_export {

namespace {

struct CsvExportOptions {
  CsvExportFormat format = CsvExportFormat::standardTable;
  std::string cue_list_number = "1";
  std::vector<CsvColumn> selected_columns;
  CsvVisbilityOption visibility_option = CsvVisbilityOption::allCues;
};

// selectedColumns is required whatever the format, so options for an Eos cue list must carry it
// too, although eos_cue_list does not use it.
const json_io::Record<CsvExportOptions>& describe(json_io::Type<CsvExportOptions>) {
  using F = json_io::Field<CsvExportOptions>;
  static constexpr F fields[] = {
      F::defaulted<&CsvExportOptions::format>("format"),
      F::defaulted<&CsvExportOptions::cue_list_number>("cueListNumber"),
      F::required<&CsvExportOptions::selected_columns>("selectedColumns"),
      F::defaulted<&CsvExportOptions::visibility_option>("visibilityOption"),
  };
  static constexpr json_io::Record<CsvExportOptions> record{"CsvExportOptions", fields};
  return record;
}

using file_struct::CueCategory;
using file_struct::CueState;

// The frame lines hold five commas each, matching the six cells eos_cue_list writes per cue; a
// change in the number of cells has to be made here and in kEosTail as well.
constexpr std::string_view kEosHead =
    "START_TARGETS,,,,,\n"
    "TARGET_TYPE,TARGET_TYPE_AS_TEXT,TARGET_LIST_NUMBER,TARGET_ID,LABEL,CUE_NOTES\n";
constexpr std::string_view kEosTail = "END_TARGETS,,,,,\n";

std::string_view header_of(CsvColumn column) {
  switch (column) {
    case CsvColumn::cueNumber: return "Cue Number";
    case CsvColumn::category: return "Category";
    case CsvColumn::notes: return "Notes";
    case CsvColumn::description: return "Description";
    case CsvColumn::pageNumber: return "Page Number";
  }
  return "";
}

template <class T>
util::Expected<T, std::string> read_argument(const nlohmann::ordered_json& value, std::string_view what) {
  // The reader's own text follows the argument's name, as in "Failed to parse cues: " and then the
  // reason.
  auto read = json_io::read_value<T>(value);
  if (!read) return util::unexpected("Failed to parse " + std::string(what) + ": " + read.error().text());
  return std::move(*read);
}

struct Inputs {
  std::vector<CueState> cues;
  std::map<std::string, std::string> category_names;  // id text -> full name
  // These stay plain texts and are compared exactly with the to_string form of a cue's category
  // id, so an id spelled differently matches no cue.
  std::vector<std::string> visible;
  CsvExportOptions options;

  // With allCues the visible list is not consulted; with onlyVisibleCues an empty list lets no cue
  // through.
  bool written(const CueState& cue) const {
    if (options.visibility_option == CsvVisbilityOption::allCues) return true;
    return std::find(visible.begin(), visible.end(), cue.cue_category.to_string()) != visible.end();
  }
  std::string category_name(const CueState& cue) const {
    // A cue whose category id is not among the categories is still written, under the name
    // "Unknown", instead of failing the export.
    auto found = category_names.find(cue.cue_category.to_string());
    return found == category_names.end() ? "Unknown" : found->second;
  }
};

// Text cells pass through the formula guard and quoting here, because append_line joins cells as
// they are. The page number is formatted from a number and needs neither.
std::string table_cell(const Inputs& in, const CueState& cue, CsvColumn column) {
  switch (column) {
    case CsvColumn::cueNumber: return escape_table_text_field(cue.cue_number);
    case CsvColumn::category: return escape_table_text_field(in.category_name(cue));
    // A cue without notes gives an empty cell, which keeps the later columns in place.
    case CsvColumn::notes: return escape_table_text_field(cue.cue_notes.value_or(""));
    case CsvColumn::description: return escape_table_text_field(cue.cue_description);
    case CsvColumn::pageNumber: return std::to_string(cue.cue_position.page);
  }
  return "";
}

// Accepts a vector or a fixed array of cells that are already escaped. Without cells it still adds
// the line feed.
template <class Cells>
void append_line(std::string& out, const Cells& cells) {
  bool first = true;
  for (const auto& cell : cells) {
    if (!first) out += ',';
    out += cell;
    first = false;
  }
  out += '\n';
}

std::string standard_table(const Inputs& in) {
  // The columns go out in their fixed order whatever order they were ticked in.
  const auto columns = canonical_csv_columns(in.options.selected_columns);
  std::string out;
  std::vector<std::string> cells;
  // The header and the rows are built from the same column list, so they line up. If no column is
  // selected, the header and each written cue become an empty line.
  for (const CsvColumn column : columns) cells.emplace_back(header_of(column));
  append_line(out, cells);
  for (const CueState& cue : in.cues) {
    if (!in.written(cue)) continue;
    cells.clear();
    for (const CsvColumn column : columns) cells.push_back(table_cell(in, cue, column));
    append_line(out, cells);
  }
  return out;
}

// The console's consumers need the exact texts: no formula guard here.
std::string eos_cue_list(const Inputs& in) {
  std::string out(kEosHead);
  // The list number is the same for each cue, so it is escaped once before the loop.
  const std::string list_number = escape_csv_field(in.options.cue_list_number);
  for (const CueState& cue : in.cues) {
    if (!in.written(cue)) continue;
    // The cells follow the order of kEosHead: the notes go under LABEL and the description under
    // CUE_NOTES. Cue 12 in list 1 with notes Go and description Blackout gives
    // 1,Cue,1,12,Go,Blackout.
    const std::string cells[] = {"1",
                                 "Cue",
                                 list_number,
                                 escape_csv_field(cue.cue_number),
                                 escape_csv_field(cue.cue_notes.value_or("")),
                                 escape_csv_field(cue.cue_description)};
    append_line(out, cells);
  }
  // The closing line is added even when no cue was written, so the START_TARGETS line has its
  // counterpart.
  out += kEosTail;
  return out;
}

}  // namespace

std::string escape_csv_field(std::string_view field) {
  if (field.find_first_of("\",\n\r") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (const char c : field) {
    // An inner quote is preceded by a second one, so say "hi" becomes "say ""hi""" with the
    // enclosing quotes.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string escape_table_text_field(std::string_view field) {
  // The empty test has to come first, since front() on an empty view is undefined.
  const bool formula_like = !field.empty() && std::string_view("=+-@").find(field.front()) != std::string_view::npos;
  if (!formula_like) return escape_csv_field(field);
  // The apostrophe is added before quoting so that it lands inside the quotes: =A1,B1 becomes
  // "'=A1,B1". A cue number such as -1 gets it too and becomes '-1.
  return escape_csv_field("'" + std::string(field));
}

util::Expected<std::string, std::string> cues_to_csv_string(const nlohmann::ordered_json& cues,
                                                            const nlohmann::ordered_json& categories,
                                                            const nlohmann::ordered_json& visible_category_ids,
                                                            const nlohmann::ordered_json& options) {
  // The arguments are read in turn and the first failure returns at once, so no partial CSV text
  // comes out.
  Inputs in;
  auto read_cues = read_argument<std::vector<CueState>>(cues, "cues");
  if (!read_cues) return util::unexpected(std::move(read_cues.error()));
  in.cues = std::move(*read_cues);
  auto read_categories = read_argument<std::vector<CueCategory>>(categories, "cue categories");
  if (!read_categories) return util::unexpected(std::move(read_categories.error()));
  for (const CueCategory& category : *read_categories) {
    // emplace keeps the entry already there, so of two categories with the same id the first one
    // gives the name.
    in.category_names.emplace(category.id.to_string(), category.full_name);
  }
  auto read_visible = read_argument<std::vector<std::string>>(visible_category_ids, "visible cue categories");
  if (!read_visible) return util::unexpected(std::move(read_visible.error()));
  in.visible = std::move(*read_visible);
  auto read_options = read_argument<CsvExportOptions>(options, "selected columns");
  if (!read_options) return util::unexpected(std::move(read_options.error()));
  in.options = std::move(*read_options);
  return in.options.format == CsvExportFormat::etcEos ? eos_cue_list(in) : standard_table(in);
}

}  // namespace csv_export
