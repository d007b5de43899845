/*
 * Describes how a cue and the values inside it are laid out in JSON. Each record pairs a member
 * with its key and says whether that key is required, optional or defaulted. CueState draws the
 * others together through its position, destination and destination shape. The CSV export reads
 * its cues through this same description, so a change here affects it as well as show files.
 */
#include "file_struct/cue.hpp"

namespace file_struct {

const json_io::Record<PagePoint>& describe(json_io::Type<PagePoint>) {
  using F = json_io::Field<PagePoint>;
  static constexpr F fields[] = {
      F::required<&PagePoint::x>("x"),
      F::required<&PagePoint::y>("y"),
      F::required<&PagePoint::page>("page"),
  };
  static constexpr json_io::Record<PagePoint> record{"PagePoint", fields};
  return record;
}

const json_io::UnitEnum<CueDestinationShape>& describe(json_io::Type<CueDestinationShape>) {
  static constexpr std::string_view tags[] = {"none", "circle"};
  static constexpr json_io::UnitEnum<CueDestinationShape> e{tags};
  return e;
}

// The record's name is "PagePosition", shorter than the type's; the required key pagePosition is
// what sets this object apart from one with cueId.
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
  static constexpr F fields[] = {
      F::required<&CueIdDestination::cue_id>("cueId"),
  };
  static constexpr json_io::Record<CueIdDestination> record{"CueId", fields};
  return record;
}

// Required keys must be present even for a reader that needs few of them: a CSV export without the
// page column still fails on a cue that lacks cuePosition.
const json_io::Record<CueState>& describe(json_io::Type<CueState>) {
  using F = json_io::Field<CueState>;
  static constexpr F fields[] = {
      F::required<&CueState::id>("id"),
      F::required<&CueState::cue_number>("cueNumber"),
      F::required<&CueState::cue_category>("cueCategory"),
      F::optional<&CueState::cue_notes>("cueNotes"),
      F::defaulted<&CueState::cue_destination>("cueDestination"),
      F::required<&CueState::cue_position>("cuePosition"),
      F::required<&CueState::cue_description>("cueDescription"),
      F::defaulted<&CueState::cue_extensions>("cueExtensions"),
      F::defaulted<&CueState::ignored_warning_types>("ignoredWarningTypes"),
      F::defaulted<&CueState::cue_destination_shape>("cueDestinationShape"),
      F::defaulted<&CueState::cue_destination_strikethrough>("cueDestinationStrikethrough"),
  };
  static constexpr json_io::Record<CueState> record{"CueState", fields};
  return record;
}

}  // namespace file_struct

namespace file_struct::json_io {

// Untagged means the JSON names no alternative, so the object's own keys have to tell a
// destination's kind. The overload stands in json_io, the namespace of Type, where
// argument-dependent lookup finds it.
const Untagged<CueDestination>& describe(Type<CueDestination>) {
  using Objects = VariantOfObjects<CueDestination>;
  static constexpr Untagged<CueDestination> untagged{"CueDestination", Objects::all_attempts, &Objects::write};
  return untagged;
}

}  // namespace file_struct::json_io
