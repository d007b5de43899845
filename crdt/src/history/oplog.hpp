#pragma once
// The history half of a document: every committed change, in an order that
// respects causality, indexed per peer; the version vector and frontier it
// covers. It knows nothing of the visible state.
#include <cstdint>
#include <memory>
#include <vector>

#include "crdt/version_vector.hpp"
#include "model.hpp"
#include "tables.hpp"

namespace crdt::detail {

class OpLog {
 public:
  // The change must follow the peer's last one and have its dependencies in the log.
  void append(std::unique_ptr<Change> change);

  const std::vector<std::unique_ptr<Change>>& changes() const { return changes_; }
  // End counter of a peer slot (0 when the peer has no changes).
  Counter end(std::uint32_t peer) const { return peer < ends_.size() ? ends_[peer] : 0; }
  bool contains(Id id) const { return !id.is_none() && id.counter >= 0 && id.counter < end(id.peer); }
  const Change* find_change(Id id) const;
  // The op whose counters include id.counter, or null.
  const Op* find_op(Id id, const Change** owner = nullptr) const;
  // The Lamport time the next local change starts at.
  Lamport next_lamport() const { return next_lamport_; }
  const std::vector<Id>& frontier() const { return frontier_; }
  VersionVector version(const PeerTable& peers) const;
  std::size_t op_count() const { return op_count_; }

 private:
  std::vector<std::unique_ptr<Change>> changes_;
  std::vector<std::vector<const Change*>> by_peer_;
  std::vector<Counter> ends_;
  std::vector<Id> frontier_;
  Lamport next_lamport_ = 1;
  std::size_t op_count_ = 0;
};

// Binary search of the op covering `counter` inside a change.
const Op* find_op_in_change(const Change& change, Counter counter);

}  // namespace crdt::detail
