/*
 * Describes the JSON form of the CSV and PDF export settings. The CSV settings come in several
 * shapes, so their descriptor is a pair of functions instead of a record: reading takes in the
 * whole value, picks the shape by the keys present and converts it, while writing uses one fixed
 * record. Whatever shape was read, the next write therefore produces the current three-key form.
 */
#include "file_struct/export_settings.hpp"

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/tolerant.hpp"

namespace file_struct {

const json_io::Record<StandardTableCsvExportSettings>& describe(json_io::Type<StandardTableCsvExportSettings>) {
  using F = json_io::Field<StandardTableCsvExportSettings>;
  static constexpr F fields[] = {
      F::defaulted<&StandardTableCsvExportSettings::selected_columns>("selectedColumns"),
      F::defaulted<&StandardTableCsvExportSettings::visibility_option>("visibilityOption"),
  };
  static constexpr json_io::Record<StandardTableCsvExportSettings> record{"StandardTableCsvExportSettings", fields};
  return record;
}

// Shared by the member default in the header and by from_single_table, so both routes give the
// same list number.
std::string default_cue_list_number() { return "1"; }

const json_io::Record<EtcEosCsvExportSettings>& describe(json_io::Type<EtcEosCsvExportSettings>) {
  using F = json_io::Field<EtcEosCsvExportSettings>;
  static constexpr F fields[] = {
      F::defaulted<&EtcEosCsvExportSettings::cue_list_number>("cueListNumber"),
      F::defaulted<&EtcEosCsvExportSettings::visibility_option>("visibilityOption"),
  };
  static constexpr json_io::Record<EtcEosCsvExportSettings> record{"EtcEosCsvExportSettings", fields};
  return record;
}

const json_io::Record<SingleTableCsvExportSettings>& describe(json_io::Type<SingleTableCsvExportSettings>) {
  using F = json_io::Field<SingleTableCsvExportSettings>;
  static constexpr F fields[] = {
      F::required<&SingleTableCsvExportSettings::selected_columns>("selectedColumns"),
      F::required<&SingleTableCsvExportSettings::visibility_option>("visibilityOption"),
  };
  static constexpr json_io::Record<SingleTableCsvExportSettings> record{"CsvExportSettings", fields};
  return record;
}

// The older form has one visibility option and no cue list number, so the option goes to both
// parts and the number takes its default. The format becomes standardTable, the only kind of table
// that form could describe.
CsvExportSettings CsvExportSettings::from_single_table(SingleTableCsvExportSettings single) {
  CsvExportSettings out;
  out.format = CsvExportFormat::standardTable;
  out.standard_table = {std::move(single.selected_columns), single.visibility_option};
  out.etc_eos = {default_cue_list_number(), single.visibility_option};
  return out;
}

// Each read_into call returns an error message, or nothing on success; the first message ends the
// read and is passed on unchanged.
util::Expected<CsvExportSettings, std::string> csv_export_settings_from_json(const nlohmann::ordered_json& value) {
  const auto* format = tolerant::find(value, "format");
  const auto* standard_table = tolerant::find(value, "standardTable");
  const auto* etc_eos = tolerant::find(value, "etcEos");
  std::optional<std::string> error;
  // One of the three keys is enough to mark the current form. An empty object has none, so it is
  // read as the single-table form and fails there on the required keys.
  if (!format && !standard_table && !etc_eos) {
    SingleTableCsvExportSettings single;
    if ((error = tolerant::read_into(value, single))) return util::unexpected(std::move(*error));
    return CsvExportSettings::from_single_table(std::move(single));
  }
  // Starts from the defaults, so a part that is missing while "format" is present keeps them,
  // including allCues; nothing is copied from the other part in that case.
  CsvExportSettings out;
  if (format && (error = tolerant::read_into(*format, out.format))) return util::unexpected(std::move(*error));
  if (standard_table && (error = tolerant::read_into(*standard_table, out.standard_table))) {
    return util::unexpected(std::move(*error));
  }
  if (etc_eos && (error = tolerant::read_into(*etc_eos, out.etc_eos))) return util::unexpected(std::move(*error));
  // Has to run after both parts are read, since it copies their values. At least one part exists
  // here, so at most one of the two copies takes effect. With only "etcEos" the format becomes
  // etcEos, and the standard table keeps all columns but takes the Eos visibility option; with
  // both parts the format is standardTable and each keeps its own option.
  if (!format) {
    // Without a format, the part that is present decides, and a missing part
    // takes the other part's visibility option.
    out.format = standard_table ? CsvExportFormat::standardTable : CsvExportFormat::etcEos;
    if (!etc_eos) out.etc_eos.visibility_option = out.standard_table.visibility_option;
    if (!standard_table) out.standard_table.visibility_option = out.etc_eos.visibility_option;
  }
  return out;
}

namespace {

// The written form: always the three keys.
const json_io::Record<CsvExportSettings>& export_settings_written_form() {
  using F = json_io::Field<CsvExportSettings>;
  static constexpr F fields[] = {
      F::required<&CsvExportSettings::format>("format"),
      F::required<&CsvExportSettings::standard_table>("standardTable"),
      F::required<&CsvExportSettings::etc_eos>("etcEos"),
  };
  static constexpr json_io::Record<CsvExportSettings> record{"CsvExportSettings", fields};
  return record;
}

// The shape is known only once all keys have been looked for, and they may come in any order, so
// the value is read whole before it is interpreted.
bool read_csv_export_settings(json_io::Source& source, const json_io::Head& head, CsvExportSettings& out) {
  return tolerant::read_whole_value(source, head, out, &csv_export_settings_from_json);
}

void write_csv_export_settings(json_io::Sink& sink, const CsvExportSettings& value) {
  // Names the record directly. Going through describe for CsvExportSettings would lead back to
  // this function without end.
  json_io::write_with(export_settings_written_form(), sink, value);
}

}  // namespace

const json_io::Custom<CsvExportSettings>& describe(json_io::Type<CsvExportSettings>) {
  // The key functions stay null, so this type cannot serve as a map key.
  static constexpr json_io::Custom<CsvExportSettings> custom{&read_csv_export_settings, &write_csv_export_settings};
  return custom;
}

const json_io::UnitEnum<PrintCueOptions>& describe(json_io::Type<PrintCueOptions>) {
  // Ordered as the enumerators are; the spelling is part of the file format, so correcting it
  // would make existing files unreadable.
  static constexpr std::string_view tags[] = {"seperatePageOdd", "pageLabelsOnly", "seperatePageEven", "none",
                                              "landscapePages"};
  static constexpr json_io::UnitEnum<PrintCueOptions> e{tags};
  return e;
}

const json_io::Record<PdfExportSettings>& describe(json_io::Type<PdfExportSettings>) {
  using F = json_io::Field<PdfExportSettings>;
  static constexpr F fields[] = {
      F::required<&PdfExportSettings::print_with_cues>("printWithCues"),
      F::required<&PdfExportSettings::include_only_visible_cues>("includeOnlyVisibleCues"),
      F::required<&PdfExportSettings::generate_title_page>("generateTitlePage"),
  };
  static constexpr json_io::Record<PdfExportSettings> record{"PdfExportSettings", fields};
  return record;
}

}  // namespace file_struct
