#pragma once
// How a primitive JSON value becomes a primitive value of a replicated
// document: null, boolean, 64-bit integer, double, string. Integers above
// the signed 64-bit range become the nearest double.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "crdt/types.hpp"
#include "util/expected.hpp"

namespace crdt_state {

using Json = nlohmann::ordered_json;

// Nothing for an array or an object (they become containers, not values).
std::optional<crdt::Scalar> scalar_from_json(const Json& value);

// The same, refusing arrays and objects with a text.
util::Expected<crdt::Scalar, std::string> json_to_crdt_value(const Json& value);

}  // namespace crdt_state
