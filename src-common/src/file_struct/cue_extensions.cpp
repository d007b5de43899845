/*
 * Describes the JSON form of the four cue extensions and of the variant that joins them. Reading
 * an extension first matches its one key against the tag list, which selects the variant's
 * alternative, and then reads the content with that alternative's own record.
 */
#include "file_struct/cue_extensions.hpp"

namespace file_struct {

const json_io::Record<FlagExtensionData>& describe(json_io::Type<FlagExtensionData>) {
  using F = json_io::Field<FlagExtensionData>;
  static constexpr F fields[] = {
      F::required<&FlagExtensionData::flagged>("flagged"),
      F::defaulted<&FlagExtensionData::note>("note"),
  };
  static constexpr json_io::Record<FlagExtensionData> record{"FlagExtensionData", fields};
  return record;
}

const json_io::UnitEnum<TimerCommand>& describe(json_io::Type<TimerCommand>) {
  // The position in this list is the enumerator's value: "reset" stands third because
  // TimerCommand::reset is 2.
  static constexpr std::string_view tags[] = {"start", "pause", "reset", "record"};
  static constexpr json_io::UnitEnum<TimerCommand> e{tags};
  return e;
}

const json_io::Record<TimerExtensionData>& describe(json_io::Type<TimerExtensionData>) {
  using F = json_io::Field<TimerExtensionData>;
  // Only the command must be present: {"command": "pause"} reads as a pause with no display time
  // and the nil timer id.
  static constexpr F fields[] = {
      F::required<&TimerExtensionData::command>("command"),
      F::optional<&TimerExtensionData::display_time>("displayTime"),
      F::defaulted<&TimerExtensionData::timer_id>("timerId"),
  };
  static constexpr json_io::Record<TimerExtensionData> record{"TimerExtensionData", fields};
  return record;
}

const json_io::Record<OscExtensionData>& describe(json_io::Type<OscExtensionData>) {
  using F = json_io::Field<OscExtensionData>;
  static constexpr F fields[] = {
      F::required<&OscExtensionData::send_string>("sendString"),
      F::defaulted<&OscExtensionData::network_destination_id>("networkDestinationId"),
  };
  static constexpr json_io::Record<OscExtensionData> record{"OscExtensionData", fields};
  return record;
}

const json_io::Record<ClockExtensionData>& describe(json_io::Type<ClockExtensionData>) {
  using F = json_io::Field<ClockExtensionData>;
  static constexpr F fields[] = {
      F::optional<&ClockExtensionData::display_time>("displayTime"),
  };
  static constexpr json_io::Record<ClockExtensionData> record{"ClockExtensionData", fields};
  return record;
}


}  // namespace file_struct

namespace file_struct::json_io {

const Tagged<CueExtensionData>& describe(Type<CueExtensionData>) {
  // Must follow the order of the alternatives in CueExtensionData: "osc" at index 2 selects
  // OscExtensionData. Categories store these same words as plain text in their default extensions,
  // so a renamed tag has to be changed there too.
  static constexpr std::string_view tags[] = {"flag", "timer", "osc", "clock"};
  static constexpr Tagged<CueExtensionData> tagged = VariantWithContent<CueExtensionData>::describe(tags);
  return tagged;
}

}  // namespace file_struct::json_io
