/*
 * Describes how the cue, destination and PDF export records of 0.12.0 map to JSON, and supplies
 * the export and user defaults. The cue table leads to the untagged destination, which in turn
 * relies on the two destination records. Each table is a static constant returned by reference, so
 * callers share one instance.
 */
#include "file_struct/older/v0_12_0.hpp"

#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_12_0 {

const json_io::Record<PagePositionDestination>& describe(json_io::Type<PagePositionDestination>) {
  using F = json_io::Field<PagePositionDestination>;
  static constexpr F fields[] = {
      F::required<&PagePositionDestination::page_position>("pagePosition"),
      F::optional<&PagePositionDestination::highlight_position>("highlightPosition"),
  };
  static constexpr json_io::Record<PagePositionDestination> record{"PagePosition", fields};
  return record;
}

const json_io::Record<CueIdDestination>& describe(json_io::Type<CueIdDestination>) {
  using F = json_io::Field<CueIdDestination>;
  static constexpr F fields[] = {F::required<&CueIdDestination::cue_id>("cueId")};
  static constexpr json_io::Record<CueIdDestination> record{"CueId", fields};
  return record;
}

const json_io::Untagged<CueDestination>& describe(json_io::Type<CueDestination>) {
  using Objects = json_io::VariantOfObjects<CueDestination>;
  // With no tag, the required keys tell the forms apart: {"cueId": 7} lacks "pagePosition", so the
  // page form refuses it and the link takes it.
  static constexpr json_io::Untagged<CueDestination> untagged{"CueDestination", Objects::all_attempts, &Objects::write};
  return untagged;
}

const json_io::UnitEnum<PrintCueOptions>& describe(json_io::Type<PrintCueOptions>) {
  // Tags match the enumerators by position, so both lists must keep the same order. The spelling
  // is part of the file format.
  static constexpr std::string_view tags[] = {"seperatePageOdd", "pageLabelsOnly", "seperatePageEven", "none"};
  static constexpr json_io::UnitEnum<PrintCueOptions> options{tags};
  return options;
}

const json_io::Record<PdfExportSettings>& describe(json_io::Type<PdfExportSettings>) {
  using F = json_io::Field<PdfExportSettings>;
  // All three keys are required once the object is present; the defaults apply only when
  // "pdfExportSettings" is absent as a whole.
  static constexpr F fields[] = {
      F::required<&PdfExportSettings::print_with_cues>("printWithCues"),
      F::required<&PdfExportSettings::include_only_visible_cues>("includeOnlyVisibleCues"),
      F::required<&PdfExportSettings::generate_title_page>("generateTitlePage"),
  };
  static constexpr json_io::Record<PdfExportSettings> record{"PdfExportSettings", fields};
  return record;
}

CsvExportSettings default_csv_export_settings() { return {all_csv_columns(), CsvVisbilityOption::allCues}; }

// Takes the member initializers, so changing those also changes what files without PDF settings
// read as.
PdfExportSettings default_pdf_export_settings() { return {}; }

const json_io::Record<CueState>& describe(json_io::Type<CueState>) {
  using F = json_io::Field<CueState>;
  // Both added keys may be absent: the cue then has no destination and ignores no warnings.
  static constexpr auto fields = older::runs::join(
      older::runs::cue_head<CueState>(), std::array{F::defaulted<&CueState::cue_destination>("cueDestination")},
      older::runs::cue_tail<CueState>(),
      std::array{F::defaulted<&CueState::ignored_warning_types>("ignoredWarningTypes")});
  static constexpr json_io::Record<CueState> record{"CueState", fields};
  return record;
}

UserSettings default_user_settings() { return older::default_user_with_layouts<UserSettings>(); }

std::map<std::string, UserSettings> default_user_settings_by_username() {
  return older::default_users_seeing_default_categories(default_user_settings());
}

}  // namespace file_struct::v0_12_0
