#pragma once
// Format version 1, retired: a blob's body was one change block in both
// modes (a snapshot carried no state section). Still read, never written.
#include <cstdint>
#include <span>

#include "encoding/change_block.hpp"

namespace crdt::detail {

Status outdated_v1_read_body(std::span<const std::uint8_t> body, ChangeBlockReader& blocks);

}  // namespace crdt::detail
