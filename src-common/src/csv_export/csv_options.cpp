// Room csv_export: the CSV export rules: the options of a standard table and of an ETC Eos cue list.

#include "csv_export/csv_options.hpp"

#include <algorithm>

#include "file_struct/json_io/json_io.hpp"

namespace csv_export {

// The tags stand in the enumerators' declaration order and names_of hands them out in this order,
// so a new column needs its tag at the matching place.
const json_io::UnitEnum<CsvColumn>& describe(json_io::Type<CsvColumn>) {
  static constexpr std::string_view tags[] = {"cueNumber", "category", "notes", "description", "pageNumber"};
  static constexpr json_io::UnitEnum<CsvColumn> e{tags};
  return e;
}

const json_io::UnitEnum<CsvExportFormat>& describe(json_io::Type<CsvExportFormat>) {
  static constexpr std::string_view tags[] = {"standardTable", "etcEos"};
  static constexpr json_io::UnitEnum<CsvExportFormat> e{tags};
  return e;
}

const json_io::UnitEnum<CsvVisbilityOption>& describe(json_io::Type<CsvVisbilityOption>) {
  static constexpr std::string_view tags[] = {"allCues", "onlyVisibleCues"};
  static constexpr json_io::UnitEnum<CsvVisbilityOption> e{tags};
  return e;
}

// canonical_csv_columns walks this list, so an enumerator left out here would be dropped from the
// standard table even when it is selected.
std::vector<CsvColumn> all_csv_columns() {
  return {CsvColumn::cueNumber, CsvColumn::category, CsvColumn::notes, CsvColumn::description,
          CsvColumn::pageNumber};
}

std::vector<CsvColumn> parse_csv_columns(const nlohmann::ordered_json& value) {
  std::vector<CsvColumn> columns;
  if (!value.is_array()) return columns;
  for (const auto& element : value) {
    // An element that does not read is skipped and its error dropped; the elements after it are
    // still tried.
    if (auto column = json_io::read_value<CsvColumn>(element)) columns.push_back(*column);
  }
  return columns;
}

std::vector<CsvColumn> canonical_csv_columns(const std::vector<CsvColumn>& columns) {
  std::vector<CsvColumn> out;
  // Looping over the fixed list rather than the selection gives both the order and the single
  // occurrence: {notes, cueNumber, notes} becomes {cueNumber, notes}, and an empty selection stays
  // empty.
  for (const CsvColumn column : all_csv_columns()) {
    if (std::find(columns.begin(), columns.end(), column) != columns.end()) out.push_back(column);
  }
  return out;
}

namespace {

template <class E>
nlohmann::ordered_json names_of() {
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  // Taking the names from the enum's own description keeps the offered options in step with the
  // JSON names.
  for (const std::string_view tag : describe(json_io::Type<E>{}).tags) names.push_back(tag);
  return names;
}

}  // namespace

nlohmann::ordered_json csv_export_options() {
  nlohmann::ordered_json options = nlohmann::ordered_json::object();
  options["columns"] = names_of<CsvColumn>();
  options["formats"] = names_of<CsvExportFormat>();
  options["visibilityOptions"] = names_of<CsvVisbilityOption>();
  return options;
}

}  // namespace csv_export
