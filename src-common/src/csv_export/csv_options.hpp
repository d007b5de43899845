#pragma once
// The options of the CSV export of a show's cue list: the columns of a
// standard table, the format written (standard table or ETC Eos cue list) and
// which cues go in, each read and written by its JSON name.
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "file_struct/json_io/enumeration.hpp"

namespace csv_export {

namespace json_io = file_struct::json_io;

enum class CsvColumn : uint8_t { cueNumber, category, notes, description, pageNumber };
const json_io::UnitEnum<CsvColumn>& describe(json_io::Type<CsvColumn>);

enum class CsvExportFormat : uint8_t { standardTable, etcEos };
const json_io::UnitEnum<CsvExportFormat>& describe(json_io::Type<CsvExportFormat>);

// The spelling "Visbility" is the type's name elsewhere in the system.
enum class CsvVisbilityOption : uint8_t { allCues, onlyVisibleCues };
const json_io::UnitEnum<CsvVisbilityOption>& describe(json_io::Type<CsvVisbilityOption>);

// The five columns in declaration order: the default selection.
std::vector<CsvColumn> all_csv_columns();

// The lenient reading of a column list: the elements of an array that read
// as a column, in order and with repeats; anything else gives no columns.
std::vector<CsvColumn> parse_csv_columns(const nlohmann::ordered_json& value);

// The columns that occur in `columns`, each once, in declaration order.
std::vector<CsvColumn> canonical_csv_columns(const std::vector<CsvColumn>& columns);

// Every value of the three options by name, in declaration order:
// {"columns": [...], "formats": [...], "visibilityOptions": [...]}.
nlohmann::ordered_json csv_export_options();

}  // namespace csv_export
