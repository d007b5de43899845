/*
 * Turns positional JSON arguments into typed values for the session transforms. Each reader
 * fetches the value at its own position with arg_at and returns either the converted value or a
 * failure that names what was expected.
 */
#include "transforms/session_state/arguments.hpp"

namespace transforms::session_state {

Read<std::string> StringArg::read(Args args) const {
  const Json* value = arg_at(args, at);
  if (!value || !value->is_string()) return fail(std::string(label) + " must be a string");
  return value->get<std::string>();
}

Read<double> NumberArg::read(Args args) const {
  const Json* value = arg_at(args, at);
  if (!value || !value->is_number()) return fail(std::string(label) + " must be a number");
  return value->get<double>();
}

Read<std::vector<std::string>> StringListArg::read(Args args) const {
  const Json* value = arg_at(args, at);
  if (!value || !value->is_array()) return fail(std::string(label) + " must be a string list");
  std::vector<std::string> list;
  for (const Json& element : *value) {
    // Other elements are skipped without failing, so ["a", 5, "b"] reads as "a", "b", and a list
    // without strings reads as empty.
    if (element.is_string()) list.push_back(element.get<std::string>());
  }
  return list;
}

Read<std::string> UserArg::read(Args args) const { return user_key(arg_at(args, at)); }

Read<const Json*> RuntimeArg::read(Args args) const {
  const Json* value = arg_at(args, at);
  // Only a missing argument fails here; set_timer_runtime itself checks for an object. The pointer
  // refers to the caller's arguments and is not a copy.
  if (!value) return fail("runtime must be an object");
  return value;
}

Read<std::string> StandbyStateArg::read(Args args) const {
  const Json* value = arg_at(args, at);
  // A missing or non-string value becomes empty text, which fails the check below like an unknown
  // word.
  const std::string text = value && value->is_string() ? value->get<std::string>() : std::string();
  if (text != "ready" && text != "standby" && text != "complete") return fail("invalid cue standby state: " + text);
  return text;
}

}  // namespace transforms::session_state
