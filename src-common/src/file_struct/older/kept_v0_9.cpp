/*
 * Holds the JSON field tables for stopwatch content, OSC extensions and network destinations, each
 * returned as a reference to a static record.
 */
#include "file_struct/older/kept_v0_9.hpp"

namespace file_struct::v0_9_3 {

const json_io::Record<StopwatchData>& describe(json_io::Type<StopwatchData>) {
  using F = json_io::Field<StopwatchData>;
  // Required here, whereas a timer extension may leave out its timerId and then means timer 0.
  static constexpr F fields[] = {F::required<&StopwatchData::timer_id>("timerId")};
  static constexpr json_io::Record<StopwatchData> record{"StopwatchData", fields};
  return record;
}

}  // namespace file_struct::v0_9_3

namespace file_struct::v0_9_6 {

const json_io::Record<OscExtensionData>& describe(json_io::Type<OscExtensionData>) {
  using F = json_io::Field<OscExtensionData>;
  // The destination may be absent, so code that follows this id must cope with an empty optional.
  static constexpr F fields[] = {
      F::required<&OscExtensionData::send_string>("sendString"),
      F::defaulted<&OscExtensionData::network_destination_id>("networkDestinationId"),
  };
  static constexpr json_io::Record<OscExtensionData> record{"OscExtensionData", fields};
  return record;
}

const json_io::Record<NetworkDestination>& describe(json_io::Type<NetworkDestination>) {
  using F = json_io::Field<NetworkDestination>;
  // An absent name is filled in by default_network_destination_name, not left as the empty string
  // a fresh struct holds; address and port may stay unset.
  static constexpr F fields[] = {
      F::required<&NetworkDestination::id>("id"),
      F::defaulted<&NetworkDestination::name, &default_network_destination_name>("name"),
      F::optional<&NetworkDestination::ip_address>("ipAddress"),
      F::optional<&NetworkDestination::port>("port"),
  };
  static constexpr json_io::Record<NetworkDestination> record{"NetworkDestination", fields};
  return record;
}

}  // namespace file_struct::v0_9_6
