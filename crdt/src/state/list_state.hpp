#pragma once
// Visible state of one list: a replicated growable array. Every element ever
// inserted stays in document order (deleted ones as tombstones that keep
// their value, which undo restores from). An element goes right after its
// origin, after any siblings with a later stamp; since all of a later
// sibling's descendants have later stamps still, "skip while later" finds
// the place without a tree.
#include <cstdint>
#include <span>
#include <vector>

#include "model.hpp"
#include "tables.hpp"

namespace crdt::detail {

struct ListElem {
  Id id;
  Lamport lamport = 0;
  bool erased = false;
  Val value;  // child containers as ContainerLink
};

class ListState {
 public:
  // Inserts `values` as a run: the first after `origin`, each next after the one before.
  void insert(const PeerTable& peers, Id origin, Id first, Lamport lamport, std::span<const Val> values);
  // Takes every element at once, in document order (a snapshot's layout).
  void restore(std::vector<ListElem> elems, const PeerTable& peers);
  // Marks the elements of a span as deleted.
  void erase(const IdSpan& span, const PeerTable& peers);
  // Position of an element in the full sequence (tombstones included), or npos.
  std::size_t position_of(Id id) const;
  // Position of the index-th visible element; the sequence's size when index == visible count.
  std::size_t position_of_visible(std::size_t index, const PeerTable& peers) const;
  bool visible(const ListElem& e, const PeerTable& peers) const {
    return !e.erased && (!has_cleared_ || cleared_ < Stamp{e.lamport, peers.id(e.id.peer)});
  }
  const std::vector<ListElem>& elems() const { return elems_; }
  std::size_t visible_count() const { return visible_; }
  // A root deletion: elements older than `stamp` are hidden.
  void clear_before(Stamp stamp, const PeerTable& peers);

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  std::vector<ListElem> elems_;
  std::size_t visible_ = 0;
  Stamp cleared_;
  bool has_cleared_ = false;
  mutable std::size_t hint_ = 0;  // last position found: runs of work are local
};

}  // namespace crdt::detail
