/*
 * Turns one positional argument of a call into a typed value or an error text. Readers that demand
 * a kind go through required first, then test the JSON kind, and only then convert, so the
 * conversion never meets a wrong type. ObjectArg and OptionalArg hand on the pointer from arg_at
 * instead of a copy, so their results must not outlive the call's arguments.
 */
#include "transforms/show_state_ui/arguments.hpp"

#include "transforms/show_state/records.hpp"

namespace transforms::show_state_ui {
namespace {

Read<const Json*> required(Args args, size_t at, std::string_view label) {
  const Json* value = arg_at(args, at);
  if (!value) return fail(std::string(label) + " argument is required");
  return value;
}

util::Unexpected<std::string> must_be(std::string_view label, std::string_view what) {
  return fail(std::string(label) + " must be " + std::string(what));
}

}  // namespace

Read<std::string> StringArg::read(Args args) const {
  auto value = required(args, at, label);
  if (!value) return fail(std::move(value.error()));
  if (!(*value)->is_string()) return must_be(label, "a string");
  return (*value)->get<std::string>();
}

Read<double> NumberArg::read(Args args) const {
  auto value = required(args, at, label);
  if (!value) return fail(std::move(value.error()));
  if (!(*value)->is_number()) return must_be(label, "a number");
  return (*value)->get<double>();
}

Read<bool> BoolArg::read(Args args) const {
  auto value = required(args, at, label);
  if (!value) return fail(std::move(value.error()));
  if (!(*value)->is_boolean()) return must_be(label, "a boolean");
  return (*value)->get<bool>();
}

Read<const Json*> ObjectArg::read(Args args) const {
  auto value = required(args, at, label);
  if (!value) return value;
  if (!(*value)->is_object()) return must_be(label, "an object");
  return value;
}

// Reading through StringArg first gives a missing or non-string argument the usual messages, and
// only a real string reaches the UUID check.
Read<std::string> UuidArg::read(Args args) const {
  auto text = StringArg{at, label}.read(args);
  if (!text) return text;
  return show_state::canonical_uuid_string(*text, label);
}

Read<Json> ValueArg::read(Args args) const {
  auto value = required(args, at, label);
  if (!value) return fail(std::move(value.error()));
  return **value;
}

Read<const Json*> OptionalArg::read(Args args) const { return arg_at(args, at); }

Read<std::string_view> LayoutArg::read(Args args) const {
  const Json* target = arg_at(args, at);
  // The whole JSON value is compared with the text, so no kind check is needed: a null, a number
  // or an object is merely unequal and selects performanceLayout.
  const bool widgets_window = target && *target == "widgetsWindow";
  return widgets_window ? std::string_view("widgetsWindowLayout") : std::string_view("performanceLayout");
}

}  // namespace transforms::show_state_ui
