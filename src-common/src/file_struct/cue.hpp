#pragma once
// One cue of the show: a numbered marker of a cue category at a point of the
// script, with notes, a description, an optional destination arrow, its
// extensions and the warnings it ignores.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "file_struct/cue_extensions.hpp"
#include "file_struct/ids.hpp"
#include "file_struct/json_io/enumeration.hpp"
#include "file_struct/warning_type.hpp"

namespace file_struct {

// A point on a page of the script PDF, in PDF points; y grows upwards from
// the bottom edge; pages count from 1.
struct PagePoint {
  float x = 0;
  float y = 0;
  uint32_t page = 0;
  bool operator==(const PagePoint&) const = default;
};
const json_io::Record<PagePoint>& describe(json_io::Type<PagePoint>);

enum class CueDestinationShape : uint8_t { none, circle };
const json_io::UnitEnum<CueDestinationShape>& describe(json_io::Type<CueDestinationShape>);

// The arrow points at a place of the script; with a highlight, a stroke runs
// from that place to the highlight position.
struct PagePositionDestination {
  PagePoint page_position;
  std::optional<PagePoint> highlight_position;
  bool operator==(const PagePositionDestination&) const = default;
};
const json_io::Record<PagePositionDestination>& describe(json_io::Type<PagePositionDestination>);

// The arrow leads to the marker of another cue.
struct CueIdDestination {
  CueId cue_id;
  bool operator==(const CueIdDestination&) const = default;
};
const json_io::Record<CueIdDestination>& describe(json_io::Type<CueIdDestination>);

// Written without a tag; reading tells the forms apart by their keys, the
// page form first.
using CueDestination = std::variant<PagePositionDestination, CueIdDestination>;

struct CueState {
  CueId id;
  std::string cue_number;
  CueCategoryId cue_category;
  std::optional<std::string> cue_notes;
  std::optional<CueDestination> cue_destination;
  PagePoint cue_position;
  std::string cue_description;
  std::vector<CueExtensionData> cue_extensions;
  std::vector<WarningType> ignored_warning_types;
  CueDestinationShape cue_destination_shape = CueDestinationShape::none;
  bool cue_destination_strikethrough = false;
  bool operator==(const CueState&) const = default;
};
const json_io::Record<CueState>& describe(json_io::Type<CueState>);

}  // namespace file_struct

namespace file_struct::json_io {
const Untagged<CueDestination>& describe(Type<CueDestination>);
}  // namespace file_struct::json_io
