#pragma once
// Where a snapshot puts each list element. The snapshot's state section
// lists, for every list of two or more elements, the element ids in
// document order (ListLayouts); checked against the snapshot's own history,
// that gives each element its position, so that its list is set up without
// integrating insertions one by one.
#include <cstdint>
#include <vector>

#include "crdt/result.hpp"
#include "history/change_batch.hpp"
#include "history/peer_index.hpp"

namespace crdt::detail {

struct ListLayout {
  ContainerKey list;
  std::uint32_t run_begin = 0, run_end = 0;  // into ListLayouts::runs
  std::uint64_t element_count = 0;
};

struct ListLayouts {
  std::vector<ListLayout> lists;
  std::vector<IdSpan> runs;  // element ids in document order, as runs of one peer
};

struct ElementPlaces {
  std::vector<std::uint32_t> count;  // elements inserted, per container (batch index)
  // Per op of the batch, where its elements' positions start in `position`.
  std::vector<std::uint32_t> first_of_op;
  std::vector<std::uint32_t> position;

  // Position of the k-th element inserted by op `op_index` within its list.
  std::uint32_t place_of(std::size_t op_index, std::uint32_t k) const {
    const std::uint32_t at = position[first_of_op[op_index] + k];
    return at == kNone ? 0 : at;  // not laid out: its list's only element
  }
};

// Checks that the layouts hold exactly the elements each list got in the
// batch's history, each once, and lists of two or more elements all have
// one; `index` indexes the batch's changes.
Result<ElementPlaces> place_elements(const ChangeBatch& batch, const PeerIndex& index, const ListLayouts& layouts);

}  // namespace crdt::detail
