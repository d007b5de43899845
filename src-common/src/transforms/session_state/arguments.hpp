#pragma once
// How the session transforms read their arguments: numbers of any JSON kind
// as doubles, lists whose non-string elements are skipped, and an optional
// user name that selects the user key.
#include <string>
#include <string_view>
#include <vector>

#include "transforms/session_state/session_state.hpp"

namespace transforms::session_state {

// "{label} must be a string"
struct StringArg {
  size_t at;
  std::string_view label;
  Read<std::string> read(Args args) const;
};

// "{label} must be a number"
struct NumberArg {
  size_t at;
  std::string_view label;
  Read<double> read(Args args) const;
};

// "{label} must be a string list": an array, of which only the strings count.
struct StringListArg {
  size_t at;
  std::string_view label;
  Read<std::vector<std::string>> read(Args args) const;
};

// The user key of an optional user name; never fails.
struct UserArg {
  size_t at;
  Read<std::string> read(Args args) const;
};

// The runtime of "setTimerRuntime": must be given ("runtime must be an
// object"), but a value that is not an object is taken and ignored.
struct RuntimeArg {
  size_t at;
  Read<const Json*> read(Args args) const;
};

// "ready", "standby" or "complete", exactly; else "invalid cue standby
// state: " and the text given (empty when it is not a string).
struct StandbyStateArg {
  size_t at;
  Read<std::string> read(Args args) const;
};

}  // namespace transforms::session_state
