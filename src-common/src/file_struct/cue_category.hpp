#pragma once
// Cue categories (departments such as lighting or sound), their display
// flags, and a user's visibility of each category.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "file_struct/ids.hpp"
#include "file_struct/json_io/enumeration.hpp"

namespace file_struct {

// The value-initialised settings are the defaults of every new category.
struct CueCategorySettings {
  bool arrows_hidden = false;
  bool hide_page_label = false;
  bool notes_hidden = false;
  bool page_label_number = true;
  bool page_label_category = true;
  bool operator==(const CueCategorySettings&) const = default;
};
const json_io::Record<CueCategorySettings>& describe(json_io::Type<CueCategorySettings>);

struct CueCategory {
  CueCategoryId id;
  std::string full_name;
  std::string short_hand;
  std::string color;  // not checked; the built-in ones are "#rrggbb" in lower case
  CueCategorySettings settings;
  std::vector<std::string> default_cue_extensions;  // extension tags such as "flag"
  bool operator==(const CueCategory&) const = default;
};
const json_io::Record<CueCategory>& describe(json_io::Type<CueCategory>);

enum class CueCategoryVisibility : uint8_t { visible, hidden, skipped };
const json_io::UnitEnum<CueCategoryVisibility>& describe(json_io::Type<CueCategoryVisibility>);

using CueCategoryVisibilityMap = std::map<CueCategoryId, CueCategoryVisibility>;

// The four categories of a new show: Lighting, Sound, Audio Visual and Stage
// Management, with their fixed ids.
std::vector<CueCategory> get_default_cue_categories();

// Every category of the list marked visible.
CueCategoryVisibilityMap all_visible(const std::vector<CueCategory>& categories);

}  // namespace file_struct
