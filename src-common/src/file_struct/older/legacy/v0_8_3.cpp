#include "file_struct/older/legacy/v0_8_3.hpp"

namespace file_struct::v0_8_3 {

const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>) {
  using F = json_io::Field<ShowFileSettings>;
  static constexpr F fields[] = {
      F::required<&ShowFileSettings::cue_scale>("cueScale"),
      F::required<&ShowFileSettings::cue_destination_scale>("cueDestinationScale"),
  };
  static constexpr json_io::Record<ShowFileSettings> record{"ShowFileSettings", fields};
  return record;
}

const json_io::Record<WindowPersistentState>& describe(json_io::Type<WindowPersistentState>) {
  using F = json_io::Field<WindowPersistentState>;
  using W = WindowPersistentState;
  static constexpr F fields[] = {
      F::required<&W::current_window>("currentWindow"),
      F::optional<&W::scroll_on_go_next_cue>("scrollOnGoNextCue"),
      F::required<&W::zoom_level>("zoomLevel"),
      F::required<&W::independant_numbers_for_cue_categories>("independantNumbersForCueCategories"),
      F::required<&W::table_view_options>("tableViewOptions"),
      F::required<&W::performance_layout>("performanceLayout"),
      F::optional<&W::destination_ip_address>("destinationIpAddress"),
      F::optional<&W::destination_port>("destinationPort"),
  };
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
