#pragma once
// The 0.7.1 table view options, which the user settings keep up to 0.12.1.
#include "file_struct/json_io/record.hpp"

namespace file_struct::v0_7_1 {

struct TableViewOptions {
  double zoom_level = 1.0;
  bool operator==(const TableViewOptions&) const = default;
};
const json_io::Record<TableViewOptions>& describe(json_io::Type<TableViewOptions>);

}  // namespace file_struct::v0_7_1
