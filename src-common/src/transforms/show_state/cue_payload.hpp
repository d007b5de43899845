#pragma once
// The check of the cue keys that a set or add payload carries, key by key
// in a fixed order, each with its own message; only keys present are
// checked. The whole cue is read as a record afterwards as well.
#include "transforms/transform_call.hpp"

namespace transforms::show_state {

Status validate_cue_payload(const Json& payload);

}  // namespace transforms::show_state
