/*
 * Maps each record of the oldest schema to its JSON keys, with one describe overload per struct,
 * chosen by the json_io::Type argument. The records nest: the container holds the show, which
 * holds cues, categories and an optional window, and these hold the smaller records. Each overload
 * returns a reference to a static record, so the result stays valid after the call. Later schemas
 * reuse several of these records, so changing a key or its kind here also changes how their files
 * are read.
 */
#include "file_struct/older/legacy/v0_7_1.hpp"

#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_7_1 {

const json_io::Record<FlagExtensionData>& describe(json_io::Type<FlagExtensionData>) {
  using F = json_io::Field<FlagExtensionData>;
  // The table is static so that it lives as long as the record built from it.
  static constexpr F fields[] = {F::required<&FlagExtensionData::flagged>("flagged")};
  static constexpr json_io::Record<FlagExtensionData> record{"FlagExtensionData", fields};
  return record;
}

const json_io::Record<TimerExtensionData>& describe(json_io::Type<TimerExtensionData>) {
  using F = json_io::Field<TimerExtensionData>;
  // The command has to be present, but the time may be left out; its std::optional member keeps an
  // absent time apart from a stored 0.
  static constexpr F fields[] = {
      F::required<&TimerExtensionData::command>("command"),
      F::optional<&TimerExtensionData::display_time>("displayTime"),
  };
  static constexpr json_io::Record<TimerExtensionData> record{"TimerExtensionData", fields};
  return record;
}

const json_io::Record<OscExtensionData>& describe(json_io::Type<OscExtensionData>) {
  using F = json_io::Field<OscExtensionData>;
  static constexpr F fields[] = {F::required<&OscExtensionData::send_string>("sendString")};
  static constexpr json_io::Record<OscExtensionData> record{"OscExtensionData", fields};
  return record;
}

const json_io::Record<ClockExtensionData>& describe(json_io::Type<ClockExtensionData>) {
  using F = json_io::Field<ClockExtensionData>;
  static constexpr F fields[] = {F::optional<&ClockExtensionData::display_time>("displayTime")};
  static constexpr json_io::Record<ClockExtensionData> record{"ClockExtensionData", fields};
  return record;
}

const json_io::Record<CueState>& describe(json_io::Type<CueState>) {
  using F = json_io::Field<CueState>;
  // The members id, cue_number, cue_category and cue_notes are not listed here, so they depend on
  // cue_head, which is joined in front. The page number is required even though the page position
  // may be absent.
  static constexpr std::array rest = {
      F::optional<&CueState::page_position>("pagePosition"),
      F::required<&CueState::cue_position>("cuePosition"),
      F::required<&CueState::page_number>("pageNumber"),
      F::required<&CueState::cue_description>("cueDescription"),
      F::defaulted<&CueState::cue_extensions>("cueExtensions"),
  };
  static constexpr auto fields = older::runs::join(older::runs::cue_head<CueState>(), rest);
  static constexpr json_io::Record<CueState> record{"CueState", fields};
  return record;
}

const json_io::Record<CueCategorySettings>& describe(json_io::Type<CueCategorySettings>) {
  using F = json_io::Field<CueCategorySettings>;
  // Each flag falls back on its own: an object with only "notesHidden" set to true leaves the
  // other two flags false.
  static constexpr F fields[] = {
      F::defaulted<&CueCategorySettings::arrows_hidden>("arrowsHidden"),
      F::defaulted<&CueCategorySettings::hide_page_label>("hidePageLabel"),
      F::defaulted<&CueCategorySettings::notes_hidden>("notesHidden"),
  };
  static constexpr json_io::Record<CueCategorySettings> record{"CueCategorySettings", fields};
  return record;
}

// VisibleCueCategory takes this function as a template argument and uses it twice, as the
// initializer of its settings member and as the fallback for a missing "settings" key, so a change
// here affects both.
CueCategorySettings default_cue_category_settings() { return {}; }

const json_io::Record<WindowPersistentState>& describe(json_io::Type<WindowPersistentState>) {
  using F = json_io::Field<WindowPersistentState>;
  using W = WindowPersistentState;
  // The two required fields sit between the shared head and tail. The zeros in the struct are only
  // initial values for new objects and do not stand in for a missing key.
  static constexpr auto fields = older::runs::join(
      older::runs::window_head<W>(),
      std::array{F::required<&W::cue_scale>("cueScale"), F::required<&W::zoom_level>("zoomLevel")},
      older::runs::window_tail<W>());
  static constexpr json_io::Record<WindowPersistentState> record{"WindowPersistentState", fields};
  return record;
}

const json_io::Record<ShowFile>& describe(json_io::Type<ShowFile>) {
  using F = json_io::Field<ShowFile>;
  // A show may lack categories, which gives an empty list, or a window, which leaves the optional
  // empty. The "cues" key has to be there even when its list is empty.
  static constexpr F fields[] = {
      F::required<&ShowFile::cues>("cues"),
      F::defaulted<&ShowFile::cue_categories>("cueCategories"),
      F::optional<&ShowFile::window>("window"),
  };
  static constexpr json_io::Record<ShowFile> record{"ShowFile", fields};
  return record;
}

const json_io::Record<EncodedShwFile>& describe(json_io::Type<EncodedShwFile>) {
  using F = json_io::Field<EncodedShwFile>;
  // These snake_case keys belong to the container only; the records inside use camelCase. A
  // missing schema version is not an error here, and read_older_container picks this type by its
  // own version argument, not by this field.
  static constexpr F fields[] = {
      F::required<&EncodedShwFile::show_file>("show_file"),
      F::required<&EncodedShwFile::pdf>("pdf"),
      F::defaulted<&EncodedShwFile::app_version>("app_version"),
      F::defaulted<&EncodedShwFile::schema_version>("schema_version"),
  };
  static constexpr json_io::Record<EncodedShwFile> record{"EncodedShwFile", fields};
  return record;
}

}  // namespace file_struct::v0_7_1
