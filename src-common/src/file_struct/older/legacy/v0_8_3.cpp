/*
 * Describes the records that schema 0.8.3 defines anew: the show-wide settings, the window state
 * and the show that holds both. Cues and categories come from types described elsewhere, so only
 * these three need a table here.
 */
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
  // Only the zoom level stands between the head and tail, where 0.7.1 also has "cueScale".
  static constexpr auto fields = older::runs::join(older::runs::window_head<W>(),
                                                   std::array{F::required<&W::zoom_level>("zoomLevel")},
                                                   older::runs::window_tail<W>());
  static constexpr json_io::Record<WindowPersistentState> record{"WindowPersistentState", fields};
  return record;
}

const json_io::Record<ShowFile>& describe(json_io::Type<ShowFile>) {
  using F = json_io::Field<ShowFile>;
  // The settings are required while the window is optional, so a show saved without a window still
  // carries its cue scale.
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
