/*
 * Describes the session types to the JSON reader and writer through static tables, one describe
 * overload per type. The tables pair each JSON name with a member, and nested types are found
 * through their own overloads. Cue ids alone have hand-written functions, since they accept
 * several JSON kinds but are written as one. to_json and session_from_json_text are the entry
 * points that run a whole session through these tables.
 */
#include "crdt_state/session_doc.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "file_struct/json_io/json_io.hpp"

namespace crdt_state {

namespace {

// Whole numbers written as floating point convert with saturation at the
// bounds of a signed 64-bit integer.
std::int64_t saturating_int64(double value) {
  // As a double this constant rounds up to 2^63, one more than the largest signed value, so the
  // test must include equality: casting 2^63 itself would be undefined. NaN passes both tests, so
  // the caller has to exclude it first.
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

bool read_cue_id(json_io::Source& source, const json_io::Head& head, CueIdString& out) {
  switch (head.kind) {
    case json_io::Found::string:
      out.value = head.take_string();
      return true;
    case json_io::Found::unsigned_integer:
      out.value = std::to_string(head.unsigned_integer);
      return true;
    case json_io::Found::signed_integer:
      out.value = std::to_string(head.signed_integer);
      return true;
    case json_io::Found::floating:
      // Infinity equals its own truncation, so it has to be ruled out separately. 12.0 reads as
      // "12", 12.5 falls through to the error, and 1e300 reads as "9223372036854775807".
      if (std::isfinite(head.floating) && std::trunc(head.floating) == head.floating) {
        out.value = std::to_string(saturating_int64(head.floating));
        return true;
      }
      break;
    default:
      break;
  }
  // The offending value is collected in full so that the message can quote it, whatever its kind.
  nlohmann::ordered_json value;
  if (!source.rest_as_json(head, value)) return false;
  return source.fail("cue ID must be a string, got " + value.dump());
}

// An id read from the number 7 is written back as the string "7", so numeric ids do not survive a
// round trip.
void write_cue_id(json_io::Sink& sink, const CueIdString& id) { sink.write_string(id.value); }

}  // namespace

const json_io::UnitEnum<CueStandbyState>& describe(json_io::Type<CueStandbyState>) {
  // The tags name no enumerators, so their order must follow that of CueStandbyState.
  static constexpr std::string_view tags[] = {"ready", "standby", "complete"};
  static constexpr json_io::UnitEnum<CueStandbyState> e{tags};
  return e;
}

const json_io::Custom<CueIdString>& describe(json_io::Type<CueIdString>) {
  static constexpr json_io::Custom<CueIdString> custom{&read_cue_id, &write_cue_id};
  return custom;
}

const json_io::Record<TimerStruct>& describe(json_io::Type<TimerStruct>) {
  using F = json_io::Field<TimerStruct>;
  // The strings are the names used in the JSON: a member can be renamed freely, but changing a
  // string changes the format. The tables are static because a reference to the record is
  // returned.
  static constexpr F fields[] = {
      F::required<&TimerStruct::running>("running"),
      F::required<&TimerStruct::start_time>("startTime"),
      F::required<&TimerStruct::stashed_time>("stashedTime"),
  };
  static constexpr json_io::Record<TimerStruct> record{"TimerStruct", fields};
  return record;
}

const json_io::Record<SessionDocRuntime>& describe(json_io::Type<SessionDocRuntime>) {
  using F = json_io::Field<SessionDocRuntime>;
  static constexpr F fields[] = {
      F::defaulted<&SessionDocRuntime::timers>("timers"),
  };
  static constexpr json_io::Record<SessionDocRuntime> record{"SessionDocRuntime", fields};
  return record;
}

const json_io::Record<SessionDocRoot>& describe(json_io::Type<SessionDocRoot>) {
  using F = json_io::Field<SessionDocRoot>;
  // The member "root" shares its name with the map that holds top-level primitives, so in a
  // document both are the same root map.
  static constexpr F fields[] = {
      F::required<&SessionDocRoot::selected_cues_edit_by_username>("selectedCuesEditByUsername"),
      F::required<&SessionDocRoot::selected_cues_performance_by_username>("selectedCuesPerformanceByUsername"),
      F::defaulted<&SessionDocRoot::cue_standby_states>("cueStandbyStates"),
      F::defaulted<&SessionDocRoot::root>("root"),
  };
  static constexpr json_io::Record<SessionDocRoot> record{"SessionDocRoot", fields};
  return record;
}

nlohmann::ordered_json to_json(const SessionDocRoot& session) { return json_io::write_value(session); }

util::Expected<SessionDocRoot, json_io::ReadError> session_from_json_text(std::string_view text) {
  return json_io::read_text<SessionDocRoot>(text);
}

}  // namespace crdt_state
