// Room transforms: the named show, show-interface and session transforms and the cue order.
//
// The three dispatchers: find the name in the family's table and run the
// row, in place or on a document the call takes over.
#include <exception>
#include <string>
#include <vector>

#include "transforms/session_state/session_state.hpp"
#include "transforms/show_state/show_state.hpp"
#include "transforms/show_state_ui/show_state_ui.hpp"
#include "transforms/transforms.hpp"

namespace transforms {
namespace {

// The documents are JSON objects; anything else is refused before a row runs.
Status run(const TransformRow& row, Json& state, Args args, std::string_view document) {
  if (!state.is_object()) return fail(std::string(document) + " state must be an object");
  try {
    return row.run(state, args);
  } catch (const std::exception& error) {
    // The rows check what they touch, so this is a fault of ours; it is
    // reported rather than let out of the transform.
    return fail("internal error in transform " + std::string(row.name) + ": " + error.what());
  }
}

TransformResult taken_over(Status status, Json&& state) {
  if (!status) return fail(std::move(status.error()));
  return std::move(state);
}

std::vector<std::string_view> names_of(std::span<const TransformRow> table) {
  std::vector<std::string_view> names;
  for (const TransformRow& row : table) names.push_back(row.name);
  return names;
}

}  // namespace

Status apply_show_transform(std::string_view name, Json& state, Args args) {
  if (const TransformRow* row = find_row(show_state::show_transforms(), name)) return run(*row, state, args, "show");
  return apply_show_ui_transform(name, state, args);
}

Status apply_show_ui_transform(std::string_view name, Json& state, Args args) {
  const TransformRow* row = find_row(show_state_ui::show_ui_transforms(), name);
  if (!row) return fail("unknown show transform: " + std::string(name));
  return run(*row, state, args, "show");
}

Status apply_session_transform(std::string_view name, Json& state, Args args) {
  const TransformRow* row = find_row(session_state::session_transforms(), name);
  if (!row) return fail("unknown session transform: " + std::string(name));
  return run(*row, state, args, "session");
}

TransformResult dispatch_show_transform(std::string_view name, Json state, Args args) {
  auto status = apply_show_transform(name, state, args);
  return taken_over(std::move(status), std::move(state));
}

TransformResult dispatch_show_ui_transform(std::string_view name, Json state, Args args) {
  auto status = apply_show_ui_transform(name, state, args);
  return taken_over(std::move(status), std::move(state));
}

TransformResult dispatch_session_transform(std::string_view name, Json state, Args args) {
  auto status = apply_session_transform(name, state, args);
  return taken_over(std::move(status), std::move(state));
}

std::span<const std::string_view> show_transform_names() {
  static const std::vector<std::string_view> names = names_of(show_state::show_transforms());
  return names;
}

std::span<const std::string_view> show_ui_transform_names() {
  static const std::vector<std::string_view> names = names_of(show_state_ui::show_ui_transforms());
  return names;
}

std::span<const std::string_view> session_transform_names() {
  static const std::vector<std::string_view> names = names_of(session_state::session_transforms());
  return names;
}

}  // namespace transforms
