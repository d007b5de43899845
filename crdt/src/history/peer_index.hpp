#pragma once
// The changes of a store per peer, in counter order, for finding the change
// and op that hold an id.
#include <cstdint>
#include <vector>

#include "history/change_store.hpp"

namespace crdt::detail {

class PeerIndex {
 public:
  // Changes of one peer must be added in counter order, or `sort` called after.
  void add(const ChangeStore& store, std::uint32_t change);
  void sort(const ChangeStore& store);

  // Index of the change holding id, or kNone.
  std::uint32_t find_change(const ChangeStore& store, Id id) const;
  // The op whose counters include id.counter, or null.
  const OpRec* find_op(const ChangeStore& store, Id id) const;
  // The end counter of a peer slot's last change (0 when it has none).
  Counter end(const ChangeStore& store, std::uint32_t peer) const;
  std::size_t peer_slots() const { return by_peer_.size(); }
  // The changes of a peer slot that end after `counter`, by counter.
  std::vector<std::uint32_t>::const_iterator first_ending_after(const ChangeStore& store, std::uint32_t peer,
                                                                Counter counter) const;
  const std::vector<std::uint32_t>& changes_of(std::uint32_t peer) const { return by_peer_[peer]; }
  std::size_t memory_bytes() const;

 private:
  std::vector<std::vector<std::uint32_t>> by_peer_;
};

}  // namespace crdt::detail
