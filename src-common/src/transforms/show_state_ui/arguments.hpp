#pragma once
// How the show-interface transforms read their arguments: each reader takes
// a position and the label its messages use, and first fails with "{label}
// argument is required" when the call has no argument there (a null counts
// as present).
#include <string>
#include <string_view>

#include "transforms/transform_call.hpp"

namespace transforms::show_state_ui {

// `arg_string`: "{label} must be a string".
struct StringArg {
  size_t at;
  std::string_view label;
  Read<std::string> read(Args args) const;
};

// `arg_number`: any JSON number as a double; "{label} must be a number".
struct NumberArg {
  size_t at;
  std::string_view label;
  Read<double> read(Args args) const;
};

// `arg_bool`: "{label} must be a boolean".
struct BoolArg {
  size_t at;
  std::string_view label;
  Read<bool> read(Args args) const;
};

// `arg_object`: "{label} must be an object".
struct ObjectArg {
  size_t at;
  std::string_view label;
  Read<const Json*> read(Args args) const;
};

// `uuid_arg_string`: the canonical UUID text; "{label} must be a string",
// "{label} must be a valid UUID string".
struct UuidArg {
  size_t at;
  std::string_view label;
  Read<std::string> read(Args args) const;
};

// A required value of any kind, duplicated.
struct ValueArg {
  size_t at;
  std::string_view label;
  Read<Json> read(Args args) const;
};

// An optional argument as it is (nothing when absent); never fails.
struct OptionalArg {
  size_t at;
  Read<const Json*> read(Args args) const;
};

// The layout target: "widgetsWindow" chooses "widgetsWindowLayout", anything
// else (or nothing) "performanceLayout". Returns the layout's key.
struct LayoutArg {
  size_t at;
  Read<std::string_view> read(Args args) const;
};

}  // namespace transforms::show_state_ui
