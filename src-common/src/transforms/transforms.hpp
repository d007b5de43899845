#pragma once
// The named transforms over a show's two replicated documents: pure
// functions from (name, the whole document as JSON, JSON arguments) to the
// new document or one error text.
//
// Three families, one dispatcher each: the show transforms (cues, cue
// categories, timers, network destinations, show and display settings;
// names the show dispatcher does not know go on to the show-interface
// transforms), and the session transforms (selections, standby states, timer
// runtimes). Every failure is one error text, and the caller's document is
// never left half changed:
//
// - dispatch_*: the document is taken over; the new one comes back on
//   success, and on failure it is dropped (pass a copy to keep the old one).
// - apply_*: changes `state` in place; on failure `state` is exactly as it
//   was, so a caller keeps its document without copying it first.
#include <span>
#include <string_view>

#include "transforms/transform_call.hpp"

namespace transforms {

TransformResult dispatch_show_transform(std::string_view name, Json state, Args args);
TransformResult dispatch_show_ui_transform(std::string_view name, Json state, Args args);
TransformResult dispatch_session_transform(std::string_view name, Json state, Args args);

Status apply_show_transform(std::string_view name, Json& state, Args args);
Status apply_show_ui_transform(std::string_view name, Json& state, Args args);
Status apply_session_transform(std::string_view name, Json& state, Args args);

// Every name of each family, in table order.
std::span<const std::string_view> show_transform_names();
std::span<const std::string_view> show_ui_transform_names();
std::span<const std::string_view> session_transform_names();

}  // namespace transforms
