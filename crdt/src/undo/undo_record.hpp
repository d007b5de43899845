#pragma once
// What a local operation needs remembered to be reverted later. Only ids:
// the values are still in the history (overwritten map values) or in the
// list's tombstones (deleted elements).
#include <cstdint>
#include <vector>

#include "model.hpp"

namespace crdt::detail {

struct UndoRecord {
  enum class Kind : std::uint8_t { MapWrite, ListInserted, ListErased };
  Kind kind;
  std::uint32_t container;
  // MapWrite
  std::uint32_t key = 0;
  Id op;              // the write
  Id prev;            // the write it replaced (none: the key was new)
  bool prev_visible = false;
  // ListInserted: ids op.counter .. op.counter + count - 1
  Counter count = 0;
  // ListErased: the deleted elements in document order
  std::vector<Id> elems;
};

}  // namespace crdt::detail
