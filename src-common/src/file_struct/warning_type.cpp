/*
 * Ties each warning kind to its JSON text by position, so the tag list must keep the enumerators'
 * order.
 */
#include "file_struct/warning_type.hpp"

namespace file_struct {

const json_io::UnitEnum<WarningType>& describe(json_io::Type<WarningType>) {
  static constexpr std::string_view tags[] = {
      "duplicateCueNumber", "unassignedOscDestination", "cueNumberOutOfOrder", "incompatibleLinkedCueExtensions",
      "obscuredCue",
  };
  static constexpr json_io::UnitEnum<WarningType> e{tags};
  return e;
}

}  // namespace file_struct
