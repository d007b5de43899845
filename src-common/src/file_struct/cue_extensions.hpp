#pragma once
// The extensions a cue carries in order: a flag, a timer command, an outgoing
// OSC message or a clock. In JSON each is a one-key object {"tag": record}.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "file_struct/ids.hpp"
#include "file_struct/json_io/enumeration.hpp"

namespace file_struct {

struct FlagExtensionData {
  bool flagged = false;
  std::optional<std::string> note;
  bool operator==(const FlagExtensionData&) const = default;
};
const json_io::Record<FlagExtensionData>& describe(json_io::Type<FlagExtensionData>);

enum class TimerCommand : uint8_t { start, pause, reset, record };
const json_io::UnitEnum<TimerCommand>& describe(json_io::Type<TimerCommand>);

struct TimerExtensionData {
  TimerCommand command = TimerCommand::start;
  // Milliseconds shown by the timer when a "pause" or "record" last ran.
  std::optional<int64_t> display_time;
  TimerId timer_id;  // the nil id when the file names none
  bool operator==(const TimerExtensionData&) const = default;
};
const json_io::Record<TimerExtensionData>& describe(json_io::Type<TimerExtensionData>);

struct OscExtensionData {
  std::string send_string;
  std::optional<NetworkDestinationId> network_destination_id;
  bool operator==(const OscExtensionData&) const = default;
};
const json_io::Record<OscExtensionData>& describe(json_io::Type<OscExtensionData>);

struct ClockExtensionData {
  // When the cue was last called, in milliseconds since 1970-01-01 UTC.
  std::optional<int64_t> display_time;
  bool operator==(const ClockExtensionData&) const = default;
};
const json_io::Record<ClockExtensionData>& describe(json_io::Type<ClockExtensionData>);

// Tags in order: "flag", "timer", "osc", "clock".
using CueExtensionData = std::variant<FlagExtensionData, TimerExtensionData, OscExtensionData, ClockExtensionData>;

}  // namespace file_struct

namespace file_struct::json_io {
const Tagged<CueExtensionData>& describe(Type<CueExtensionData>);
}  // namespace file_struct::json_io
