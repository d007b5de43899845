#pragma once
// The session transforms: per-user cue selections of edit and performance
// mode, the standby state of each cue, and the run state of the show's
// timers, over the session document as one JSON value.
#include <span>
#include <string>
#include <string_view>

#include "transforms/transform_call.hpp"

namespace transforms::session_state {

inline constexpr std::string_view kDefaultUserKey = "__default__";
inline constexpr std::string_view kBuiltInTimerId = "00000000-0000-4000-8000-000000000001";

// A user name with a character that is not white space, unchanged;
// anything else (missing, not a string, empty, blank) is "__default__".
std::string user_key(const Json* name);

// {"running": false, "startTime": 0, "stashedTime": 0}
Json default_runtime();
// The built-in timer's id with the default runtime.
Json timers_default_seed();

// Makes both selection maps exist with an entry for the user, moving the
// single-user selections of older documents to "__default__".
void ensure_selection_maps(Json& state, std::string_view user);

// root.timers, made to exist (a missing "root" or "timers" becomes the
// default timers map); then its entry for `timer_id`, made to exist. A
// "root" or "timers" of another kind than an object fails, before anything
// is written.
Read<Json*> ensure_timers_state(Json& state);
Read<Json*> ensure_timer_state(Json& state, const std::string& timer_id);

// The twenty transforms in table order.
std::span<const TransformRow> session_transforms();

}  // namespace transforms::session_state
