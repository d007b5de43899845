#pragma once
// The records of schemas 0.9.3 to 0.9.6 that every later schema up to 0.12.4
// keeps under its old name: stopwatch content, timer and OSC extensions and
// network destinations. The fifth, the widgets window's geometry, is the
// current schema's (reused_current.hpp).
#include <cstdint>
#include <optional>
#include <string>

#include "file_struct/json_io/record.hpp"
#include "file_struct/older/reused_current.hpp"

namespace file_struct::older {

// The timer extension from 0.9.3 on; 0.9.3 counts its display time unsigned,
// 0.9.4 and later signed.
template <class DisplayTime>
struct TimerExtension {
  v0_7_1::TimerCommand command{};
  std::optional<DisplayTime> display_time;
  uint32_t timer_id = 0;  // a timer's "id"; absent means timer 0
  bool operator==(const TimerExtension&) const = default;
};

template <class DisplayTime>
const json_io::Record<TimerExtension<DisplayTime>>& describe(json_io::Type<TimerExtension<DisplayTime>>) {
  using R = TimerExtension<DisplayTime>;
  using F = json_io::Field<R>;
  static constexpr F fields[] = {
      F::template required<&R::command>("command"),
      F::template optional<&R::display_time>("displayTime"),
      F::template defaulted<&R::timer_id>("timerId"),
  };
  static constexpr json_io::Record<R> record{"TimerExtensionData", fields};
  return record;
}

}  // namespace file_struct::older

namespace file_struct::v0_9_3 {

// Which timer a stopwatch widget shows.
struct StopwatchData {
  uint32_t timer_id = 0;
  bool operator==(const StopwatchData&) const = default;
};
const json_io::Record<StopwatchData>& describe(json_io::Type<StopwatchData>);

}  // namespace file_struct::v0_9_3

namespace file_struct::v0_9_4 {

using TimerExtensionData = older::TimerExtension<int64_t>;

}  // namespace file_struct::v0_9_4

namespace file_struct::v0_9_6 {

// The OSC text a cue sends, and to which network destination.
struct OscExtensionData {
  std::string send_string;
  std::optional<int32_t> network_destination_id;
  bool operator==(const OscExtensionData&) const = default;
};
const json_io::Record<OscExtensionData>& describe(json_io::Type<OscExtensionData>);

struct NetworkDestination {
  int32_t id = 0;
  std::string name;
  std::optional<std::string> ip_address;  // kept as written, not parsed
  std::optional<uint16_t> port;
  bool operator==(const NetworkDestination&) const = default;
};
const json_io::Record<NetworkDestination>& describe(json_io::Type<NetworkDestination>);

}  // namespace file_struct::v0_9_6
