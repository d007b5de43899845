#pragma once
// The settings of the show itself, shared by every user: display scales, the
// numbering switch, network destinations, timers and switched-off warnings.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_struct/ids.hpp"
#include "file_struct/json_io/enumeration.hpp"
#include "file_struct/warning_type.hpp"

namespace file_struct {

enum class TimerDirection : uint8_t { countUp, countDown };
const json_io::UnitEnum<TimerDirection>& describe(json_io::Type<TimerDirection>);

struct TimerDefinition {
  TimerId id;
  std::string name;
  std::string color;  // not checked
  TimerDirection direction = TimerDirection::countUp;
  int64_t starting_at = 0;  // milliseconds
  bool allow_negative = false;
  bool operator==(const TimerDefinition&) const = default;
};
const json_io::Record<TimerDefinition>& describe(json_io::Type<TimerDefinition>);

// "Device 1": the name of a destination that has none.
std::string default_network_destination_name();

struct NetworkDestination {
  NetworkDestinationId id;
  std::string name = default_network_destination_name();
  std::optional<std::string> ip_address;  // as the user typed it; not checked
  std::optional<uint16_t> port;
  bool operator==(const NetworkDestination&) const = default;
};
const json_io::Record<NetworkDestination>& describe(json_io::Type<NetworkDestination>);

// The value-initialised settings are those of a new show: scales 1.0,
// independent numbers, the built-in destination and the built-in timer.
struct ShowFileSettings {
  double cue_scale = 1.0;
  double cue_destination_scale = 1.0;
  // Spelt "independant" in the file.
  bool independant_numbers_for_cue_categories = true;
  std::vector<NetworkDestination> network_destinations = {
      NetworkDestination{fixed_ids::default_network_destination, default_network_destination_name(), {}, {}}};
  std::vector<TimerDefinition> timers = {
      TimerDefinition{fixed_ids::default_timer, "Show", "#7033FF", TimerDirection::countUp, 0, false}};
  std::vector<WarningType> disabled_warning_types;
  bool operator==(const ShowFileSettings&) const = default;
};
const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>);

}  // namespace file_struct
