/*
 * Keeps, for each peer slot, a list of change indices into a store and answers id lookups by
 * binary search over them. The index holds no change data, so calls need the same store the
 * indices came from, and lookups rely on each list being sorted by counter without overlaps.
 */
#include "history/peer_index.hpp"

#include <algorithm>

namespace crdt::detail {

void PeerIndex::add(const ChangeStore& store, std::uint32_t change) {
  const std::uint32_t peer = store.change(change).peer;
  if (peer >= by_peer_.size()) by_peer_.resize(peer + 1);
  by_peer_[peer].push_back(change);
}

void PeerIndex::sort(const ChangeStore& store) {
  for (auto& list : by_peer_) {
    std::stable_sort(list.begin(), list.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return store.change(a).counter < store.change(b).counter; });
  }
}

std::uint32_t PeerIndex::find_change(const ChangeStore& store, Id id) const {
  if (id.peer >= by_peer_.size() || id.counter < 0) return kNone;
  const auto& list = by_peer_[id.peer];
  // Finds the last change starting at or before the counter. With changes covering 0 to 4 and 8 to
  // 11, counter 6 lands on the first, and the end check below rejects it as a gap.
  auto it = std::upper_bound(list.begin(), list.end(), id.counter,
                             [&](Counter c, std::uint32_t ch) { return c < store.change(ch).counter; });
  if (it == list.begin()) return kNone;
  --it;
  return id.counter < store.change(*it).end() ? *it : kNone;
}

const OpRec* PeerIndex::find_op(const ChangeStore& store, Id id) const {
  const std::uint32_t change = find_change(store, id);
  return change == kNone ? nullptr : store.find_op(store.change(change), id.counter);
}

Counter PeerIndex::end(const ChangeStore& store, std::uint32_t peer) const {
  if (peer >= by_peer_.size() || by_peer_[peer].empty()) return 0;
  return store.change(by_peer_[peer].back()).end();
}

// `peer` must be below peer_slots(). Ends are exclusive: with ends 5 and 9, counter 5 gives the
// second change and counter 4 the first. Adding a change may invalidate the iterator.
std::vector<std::uint32_t>::const_iterator PeerIndex::first_ending_after(const ChangeStore& store, std::uint32_t peer,
                                                                         Counter counter) const {
  const auto& list = by_peer_[peer];
  return std::upper_bound(list.begin(), list.end(), counter,
                          [&](Counter c, std::uint32_t ch) { return c < store.change(ch).end(); });
}

std::size_t PeerIndex::memory_bytes() const {
  // sizeof does not evaluate its operand, so this also works with no slots.
  std::size_t n = by_peer_.capacity() * sizeof(by_peer_[0]);
  for (const auto& list : by_peer_) n += list.capacity() * sizeof(std::uint32_t);
  return n;
}

}  // namespace crdt::detail
