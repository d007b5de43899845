#pragma once
// The content of a show's session document: what the people working on the
// show share while it is open and never save (cue selections per user in
// edit and performance mode, cue standby states, running timers).
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "file_struct/json_io/enumeration.hpp"
#include "file_struct/json_io/read_error.hpp"
#include "file_struct/json_io/record.hpp"
#include "util/expected.hpp"

namespace crdt_state {

namespace json_io = file_struct::json_io;

enum class CueStandbyState : uint8_t { ready, standby, complete };
const json_io::UnitEnum<CueStandbyState>& describe(json_io::Type<CueStandbyState>);

// One entry of a selection list. Older pages wrote numeric cue ids, so a
// whole number reads as its decimal text.
struct CueIdString {
  std::string value;
  bool operator==(const CueIdString&) const = default;
};
const json_io::Custom<CueIdString>& describe(json_io::Type<CueIdString>);

struct TimerStruct {
  bool running = false;
  double start_time = 0;    // ms since the Unix epoch when last started or reset
  double stashed_time = 0;  // ms accumulated before start_time
  bool operator==(const TimerStruct&) const = default;
};
const json_io::Record<TimerStruct>& describe(json_io::Type<TimerStruct>);

struct SessionDocRuntime {
  std::map<std::string, TimerStruct> timers;  // by timer id
  bool operator==(const SessionDocRuntime&) const = default;
};
const json_io::Record<SessionDocRuntime>& describe(json_io::Type<SessionDocRuntime>);

using SelectionsByUsername = std::map<std::string, std::vector<CueIdString>>;

struct SessionDocRoot {
  SelectionsByUsername selected_cues_edit_by_username;
  SelectionsByUsername selected_cues_performance_by_username;
  std::map<std::string, CueStandbyState> cue_standby_states;  // by cue id
  SessionDocRuntime root;
  bool operator==(const SessionDocRoot&) const = default;
};
const json_io::Record<SessionDocRoot>& describe(json_io::Type<SessionDocRoot>);

// The JSON form the session document is built from and returned as.
nlohmann::ordered_json to_json(const SessionDocRoot& session);
util::Expected<SessionDocRoot, json_io::ReadError> session_from_json_text(std::string_view text);

}  // namespace crdt_state
