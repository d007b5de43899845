#pragma once
// A user's choices for the CSV export (standard table or ETC Eos cue list)
// and for the PDF export of the annotated script.
#include <cstdint>
#include <string>
#include <vector>

#include "csv_export/csv_options.hpp"
#include "file_struct/json_io/enumeration.hpp"
#include "util/expected.hpp"

namespace file_struct {

// The option types live with the CSV export's rules.
using csv_export::all_csv_columns;
using csv_export::CsvColumn;
using csv_export::CsvExportFormat;
using csv_export::CsvVisbilityOption;

struct StandardTableCsvExportSettings {
  std::vector<CsvColumn> selected_columns = all_csv_columns();  // any order, repeats allowed
  CsvVisbilityOption visibility_option = CsvVisbilityOption::allCues;
  bool operator==(const StandardTableCsvExportSettings&) const = default;
};
const json_io::Record<StandardTableCsvExportSettings>& describe(json_io::Type<StandardTableCsvExportSettings>);

// "1": the Eos cue list of a user who has not chosen one.
std::string default_cue_list_number();

struct EtcEosCsvExportSettings {
  std::string cue_list_number = default_cue_list_number();  // any text
  CsvVisbilityOption visibility_option = CsvVisbilityOption::allCues;
  bool operator==(const EtcEosCsvExportSettings&) const = default;
};
const json_io::Record<EtcEosCsvExportSettings>& describe(json_io::Type<EtcEosCsvExportSettings>);

// The older single-table form of the CSV settings (schema 0.12.0); both keys
// are required.
struct SingleTableCsvExportSettings {
  std::vector<CsvColumn> selected_columns;
  CsvVisbilityOption visibility_option = CsvVisbilityOption::allCues;
  bool operator==(const SingleTableCsvExportSettings&) const = default;
};
const json_io::Record<SingleTableCsvExportSettings>& describe(json_io::Type<SingleTableCsvExportSettings>);

// Read by a tolerant reader: the current three-key form with or without
// "format", or the single-table form, which it converts.
struct CsvExportSettings {
  CsvExportFormat format = CsvExportFormat::standardTable;
  StandardTableCsvExportSettings standard_table;
  EtcEosCsvExportSettings etc_eos;
  bool operator==(const CsvExportSettings&) const = default;

  static CsvExportSettings from_single_table(SingleTableCsvExportSettings single);
};
const json_io::Custom<CsvExportSettings>& describe(json_io::Type<CsvExportSettings>);
// The tolerant reader on a parsed value; the error is the bare message.
util::Expected<CsvExportSettings, std::string> csv_export_settings_from_json(const nlohmann::ordered_json& value);

// The spellings "seperate..." are those of the file.
enum class PrintCueOptions : uint8_t { seperatePageOdd, pageLabelsOnly, seperatePageEven, none, landscapePages };
const json_io::UnitEnum<PrintCueOptions>& describe(json_io::Type<PrintCueOptions>);

struct PdfExportSettings {
  PrintCueOptions print_with_cues = PrintCueOptions::landscapePages;
  bool include_only_visible_cues = true;
  bool generate_title_page = true;
  bool operator==(const PdfExportSettings&) const = default;
};
const json_io::Record<PdfExportSettings>& describe(json_io::Type<PdfExportSettings>);

}  // namespace file_struct
