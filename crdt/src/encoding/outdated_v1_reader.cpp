/*
 * Passes the whole version 1 body to the change block reader and returns its Status.
 */
#include "encoding/outdated_v1_reader.hpp"

namespace crdt::detail {

Status outdated_v1_read_body(std::span<const std::uint8_t> body, ChangeBlockReader& blocks) {
  return blocks.read(body);
}

}  // namespace crdt::detail
