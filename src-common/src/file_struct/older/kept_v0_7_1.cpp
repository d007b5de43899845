/*
 * Maps the table view options to their single JSON key, zoomLevel, which is required although the
 * member itself starts at 1.0.
 */
#include "file_struct/older/kept_v0_7_1.hpp"

namespace file_struct::v0_7_1 {

const json_io::Record<TableViewOptions>& describe(json_io::Type<TableViewOptions>) {
  using F = json_io::Field<TableViewOptions>;
  static constexpr F fields[] = {F::required<&TableViewOptions::zoom_level>("zoomLevel")};
  static constexpr json_io::Record<TableViewOptions> record{"TableViewOptions", fields};
  return record;
}

}  // namespace file_struct::v0_7_1
