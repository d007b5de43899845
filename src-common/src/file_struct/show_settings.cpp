/*
 * Maps the show's own settings to JSON through one static table per record. The settings table
 * reaches the timer and destination tables through its lists, and the timer table reaches the
 * direction tags. A table also decides which keys may be absent, and that can be stricter than the
 * member defaults in the structs suggest.
 */
#include "file_struct/show_settings.hpp"

namespace file_struct {

const json_io::UnitEnum<TimerDirection>& describe(json_io::Type<TimerDirection>) {
  // Tags stand in the order of the enumerators, so countUp (0) takes the first; keep both lists in
  // step.
  static constexpr std::string_view tags[] = {"countUp", "countDown"};
  static constexpr json_io::UnitEnum<TimerDirection> e{tags};
  return e;
}

const json_io::Record<TimerDefinition>& describe(json_io::Type<TimerDefinition>) {
  using F = json_io::Field<TimerDefinition>;
  // A timer with only its id, name and colour reads as counting up from 0 without going negative.
  static constexpr F fields[] = {
      F::required<&TimerDefinition::id>("id"),
      F::required<&TimerDefinition::name>("name"),
      F::required<&TimerDefinition::color>("color"),
      F::defaulted<&TimerDefinition::direction>("direction"),
      F::defaulted<&TimerDefinition::starting_at>("startingAt"),
      F::defaulted<&TimerDefinition::allow_negative>("allowNegative"),
  };
  static constexpr json_io::Record<TimerDefinition> record{"TimerDefinition", fields};
  return record;
}

std::string default_network_destination_name() { return "Device 1"; }

const json_io::Record<NetworkDestination>& describe(json_io::Type<NetworkDestination>) {
  using F = json_io::Field<NetworkDestination>;
  static constexpr F fields[] = {
      F::required<&NetworkDestination::id>("id"),
      F::defaulted<&NetworkDestination::name, &default_network_destination_name>("name"),
      F::optional<&NetworkDestination::ip_address>("ipAddress"),
      F::optional<&NetworkDestination::port>("port"),
  };
  static constexpr json_io::Record<NetworkDestination> record{"NetworkDestination", fields};
  return record;
}

const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>) {
  using F = json_io::Field<ShowFileSettings>;
  // The scales, the numbering switch and both lists are required although the struct has defaults
  // for them. A stored show without "timers" therefore fails to read instead of gaining the
  // built-in timer.
  static constexpr F fields[] = {
      F::required<&ShowFileSettings::cue_scale>("cueScale"),
      F::required<&ShowFileSettings::cue_destination_scale>("cueDestinationScale"),
      F::required<&ShowFileSettings::independant_numbers_for_cue_categories>("independantNumbersForCueCategories"),
      F::required<&ShowFileSettings::network_destinations>("networkDestinations"),
      F::required<&ShowFileSettings::timers>("timers"),
      F::defaulted<&ShowFileSettings::disabled_warning_types>("disabledWarningTypes"),
  };
  static constexpr json_io::Record<ShowFileSettings> record{"ShowFileSettings", fields};
  return record;
}

}  // namespace file_struct
