#pragma once
// The kinds of cue warning that a cue can ignore and a show can switch off.
#include <cstdint>

#include "file_struct/json_io/enumeration.hpp"

namespace file_struct {

enum class WarningType : uint8_t {
  duplicateCueNumber,
  unassignedOscDestination,
  cueNumberOutOfOrder,
  incompatibleLinkedCueExtensions,
  obscuredCue,
};
const json_io::UnitEnum<WarningType>& describe(json_io::Type<WarningType>);

}  // namespace file_struct
