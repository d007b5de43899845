/*
 * Binds categories, their display settings and their visibility to JSON, and builds the built-in
 * categories and an all-visible map. The codec finds each describe function by argument-dependent
 * lookup; reading a category in turn uses the descriptors of its id and its settings. Descriptors
 * and their tables are static because they are handed out by reference.
 */
#include "file_struct/cue_category.hpp"

namespace file_struct {

const json_io::Record<CueCategorySettings>& describe(json_io::Type<CueCategorySettings>) {
  using F = json_io::Field<CueCategorySettings>;
  static constexpr F fields[] = {
      F::required<&CueCategorySettings::arrows_hidden>("arrowsHidden"),
      F::required<&CueCategorySettings::hide_page_label>("hidePageLabel"),
      F::required<&CueCategorySettings::notes_hidden>("notesHidden"),
      F::required<&CueCategorySettings::page_label_number>("pageLabelNumber"),
      F::required<&CueCategorySettings::page_label_category>("pageLabelCategory"),
  };
  static constexpr json_io::Record<CueCategorySettings> record{"CueCategorySettings", fields};
  return record;
}

const json_io::Record<CueCategory>& describe(json_io::Type<CueCategory>) {
  using F = json_io::Field<CueCategory>;
  // Without "defaultCueExtensions" a category gets an empty list, not the "flag" of the built-in
  // ones. "settings" may be missing as a whole, but once present it must hold all its keys.
  static constexpr F fields[] = {
      F::required<&CueCategory::id>("id"),
      F::required<&CueCategory::full_name>("fullName"),
      F::required<&CueCategory::short_hand>("shortHand"),
      F::required<&CueCategory::color>("color"),
      F::defaulted<&CueCategory::settings>("settings"),
      F::defaulted<&CueCategory::default_cue_extensions>("defaultCueExtensions"),
  };
  static constexpr json_io::Record<CueCategory> record{"CueCategory", fields};
  return record;
}

const json_io::UnitEnum<CueCategoryVisibility>& describe(json_io::Type<CueCategoryVisibility>) {
  // Tags pair with enumerators by position, so both lists must change together.
  static constexpr std::string_view tags[] = {"visible", "hidden", "skipped"};
  static constexpr json_io::UnitEnum<CueCategoryVisibility> e{tags};
  return e;
}

std::vector<CueCategory> get_default_cue_categories() {
  auto make = [](CueCategoryId id, const char* name, const char* short_hand, const char* color) {
    // Filled in member order; the three texts could be swapped without a compile error.
    return CueCategory{id, name, short_hand, color, CueCategorySettings{}, {"flag"}};
  };
  return {
      make(fixed_ids::lighting, "Lighting", "LX", "#f5b342"),
      make(fixed_ids::sound, "Sound", "SX", "#f54242"),
      make(fixed_ids::audio_visual, "Audio Visual", "AV", "#9942f5"),
      make(fixed_ids::stage_management, "Stage Management", "SM", "#4287f5"),
  };
}

CueCategoryVisibilityMap all_visible(const std::vector<CueCategory>& categories) {
  CueCategoryVisibilityMap map;
  // A repeated id yields one entry, an empty list an empty map.
  for (const CueCategory& category : categories) map[category.id] = CueCategoryVisibility::visible;
  return map;
}

}  // namespace file_struct
