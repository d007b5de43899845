#pragma once
// Generic steps on JSON objects that the session transforms build on: find a
// child, or write one where the parent allows it.
#include <string_view>

#include "transforms/transform_call.hpp"

namespace transforms::helpers {

// A null `value` first becomes {}; on an object `child` is written under
// `key` (in the old value's place, or appended); on anything else nothing is
// written.
void obj_set(Json& value, std::string_view key, Json child);

// The child under `key` when `value` is an object that has it, else nothing.
Json* obj_find(Json& value, std::string_view key);
const Json* obj_find(const Json& value, std::string_view key);

}  // namespace transforms::helpers
