#include "file_struct/older/legacy/v0_8_3.hpp"

#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_8_3 {

const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>) {
  static constexpr auto fields = older::runs::scales<ShowFileSettings>();
  static constexpr json_io::Record<ShowFileSettings> record{"ShowFileSettings", fields};
  return record;
}

const json_io::Record<WindowPersistentState>& describe(json_io::Type<WindowPersistentState>) {
  using F = json_io::Field<WindowPersistentState>;
  using W = WindowPersistentState;
  static constexpr std::array window = {
      F::required<&W::current_window>("currentWindow"),
      F::optional<&W::scroll_on_go_next_cue>("scrollOnGoNextCue"),
      F::required<&W::zoom_level>("zoomLevel"),
      F::required<&W::independant_numbers_for_cue_categories>("independantNumbersForCueCategories"),
      F::required<&W::table_view_options>("tableViewOptions"),
      F::required<&W::performance_layout>("performanceLayout"),
  };
  static constexpr auto fields = older::runs::join(window, older::runs::osc_destination<W>());
  static constexpr json_io::Record<WindowPersistentState> record{"WindowPersistentState", fields};
  return record;
}

const json_io::Record<ShowFile>& describe(json_io::Type<ShowFile>) {
  using F = json_io::Field<ShowFile>;
  static constexpr F fields[] = {
      F::required<&ShowFile::cues>("cues"),
      F::defaulted<&ShowFile::cue_categories>("cueCategories"),
      F::optional<&ShowFile::window>("window"),
      F::required<&ShowFile::settings>("settings"),
  };
  static constexpr json_io::Record<ShowFile> record{"ShowFile", fields};
  return record;
}

}  // namespace file_struct::v0_8_3
