#pragma once
// Schema 0.12.0: a cue points at a place on a page or at another cue, and
// lists the warning kinds it ignores; each user gains PDF and CSV export
// settings.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "file_struct/older/field_runs.hpp"
#include "file_struct/older/v0_11_0.hpp"

namespace file_struct::v0_12_0 {

// A destination on a page, with an optional highlighted point.
struct PagePositionDestination {
  v0_7_1::PagePoint page_position{};
  std::optional<v0_7_1::PagePoint> highlight_position;
  bool operator==(const PagePositionDestination&) const = default;
};
const json_io::Record<PagePositionDestination>& describe(json_io::Type<PagePositionDestination>);

// A link to another cue, by its "id".
struct CueIdDestination {
  uint32_t cue_id = 0;
  bool operator==(const CueIdDestination&) const = default;
};
const json_io::Record<CueIdDestination>& describe(json_io::Type<CueIdDestination>);

// Written without a tag; read by trying the page form, then the link, on
// objects only.
using CueDestination = std::variant<PagePositionDestination, CueIdDestination>;
const json_io::Untagged<CueDestination>& describe(json_io::Type<CueDestination>);

enum class PrintCueOptions : uint8_t { seperatePageOdd, pageLabelsOnly, seperatePageEven, none };
const json_io::UnitEnum<PrintCueOptions>& describe(json_io::Type<PrintCueOptions>);

struct PdfExportSettings {
  PrintCueOptions print_with_cues = PrintCueOptions::seperatePageOdd;
  bool include_only_visible_cues = true;
  bool generate_title_page = true;
  bool operator==(const PdfExportSettings&) const = default;
};
const json_io::Record<PdfExportSettings>& describe(json_io::Type<PdfExportSettings>);

// All five columns in their order, every cue.
CsvExportSettings default_csv_export_settings();
// "seperatePageOdd", only visible cues, with a title page.
PdfExportSettings default_pdf_export_settings();

struct CueState {
  uint32_t id = 0;
  std::string cue_number;
  uint32_t cue_category = 0;  // a category's "id"
  std::optional<std::string> cue_notes;
  std::optional<CueDestination> cue_destination;
  v0_7_1::PagePoint cue_position{};
  std::string cue_description;
  std::map<std::string, std::vector<v0_10_2::CueExtensionData>> cue_extensions;
  std::vector<WarningType> ignored_warning_types;
  bool operator==(const CueState&) const = default;
};
const json_io::Record<CueState>& describe(json_io::Type<CueState>);

}  // namespace file_struct::v0_12_0

namespace file_struct::older {

// The user settings of 0.12.0 and 0.12.1, which differ only in their CSV
// export settings.
template <class Csv, auto default_csv>
struct UserSettingsWithExports {
  v0_7_1::WindowType current_window{};
  double zoom_level = 1.0;
  v0_7_1::TableViewOptions table_view_options{};
  v0_11_0::PerformanceLayout performance_layout;
  v0_11_0::PerformanceLayout widgets_window_layout;  // absent: no widgets
  std::optional<v0_9_6::WidgetsWindowState> widgets_window_state;
  v0_11_0::CueCategoryVisibilityMap cue_category_visibility;
  v0_10_2::ShowViewMode show_view_mode{};
  v0_12_0::PdfExportSettings pdf_export_settings{};  // "seperatePageOdd", true, true
  Csv csv_export_settings = default_csv();
  bool operator==(const UserSettingsWithExports&) const = default;
};

template <class Csv, auto default_csv>
const json_io::Record<UserSettingsWithExports<Csv, default_csv>>& describe(
    json_io::Type<UserSettingsWithExports<Csv, default_csv>>) {
  using R = UserSettingsWithExports<Csv, default_csv>;
  using F = json_io::Field<R>;
  static constexpr auto fields = runs::join(
      runs::user_view_with_visibility<R>(),
      std::array{
          F::template defaulted<&R::pdf_export_settings, &v0_12_0::default_pdf_export_settings>("pdfExportSettings"),
          F::template defaulted<&R::csv_export_settings, default_csv>("csvExportSettings")});
  static constexpr json_io::Record<R> record{"UserSettings", fields};
  return record;
}

}  // namespace file_struct::older

namespace file_struct::v0_12_0 {

using UserSettings = older::UserSettingsWithExports<CsvExportSettings, &default_csv_export_settings>;

// Without "cueCategoryVisibility": the default record has no entries.
UserSettings default_user_settings();
std::map<std::string, UserSettings> default_user_settings_by_username();

using ShowFile = older::ShowByUser<CueState, v0_10_2::CueCategory, UserSettings, v0_10_2::ShowFileSettings,
                                   &default_user_settings_by_username>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_12_0
