#pragma once
// The history half of a document: every committed change, in an order that
// respects causality, indexed per peer; the version vector and frontier it
// covers, and how it is cut into blocks for export. It knows nothing of the
// visible state.
//
// The open local transaction is built as the store's last change and joins
// the indexes only when it is closed.
#include <cstdint>
#include <span>
#include <vector>

#include "crdt/version_vector.hpp"
#include "history/change_store.hpp"
#include "history/peer_index.hpp"
#include "tables.hpp"

namespace crdt::detail {

// A block closes once it holds this many ops: the unit of export caching.
inline constexpr std::size_t kBlockOps = 4096;

class OpLog {
 public:
  ChangeStore& store() { return store_; }
  const ChangeStore& store() const { return store_; }

  // Starts a change as the store's last (it must follow the peer's last
  // change and have its dependencies in the log); ops are then added
  // through store(); close_change indexes it.
  void open_change(std::uint32_t peer, Counter counter, Lamport lamport, std::span<const Id> deps);
  void close_change();
  bool has_open_change() const { return open_; }
  // Takes a whole store of changes in causal order whose peers and
  // containers are already this document's; `block_ends` says where the
  // blocks it came in ended (change indices, exclusive).
  void adopt(ChangeStore store, std::span<const std::uint32_t> block_ends);

  std::size_t change_count() const { return store_.change_count() - (open_ ? 1 : 0); }
  // End counter of a peer slot (0 when the peer has no changes).
  Counter end(std::uint32_t peer) const { return peer < ends_.size() ? ends_[peer] : 0; }
  bool contains(Id id) const { return !id.is_none() && id.counter >= 0 && id.counter < end(id.peer); }
  const PeerIndex& index() const { return by_peer_; }
  // Index of the committed change holding id, or kNone.
  std::uint32_t find_change(Id id) const;
  // The committed op whose counters include id.counter, or null.
  const OpRec* find_op(Id id, const ChangeRec** owner = nullptr) const;
  // Indices of the committed changes a holder of `known` (per peer slot) lacks, in log order.
  std::vector<std::uint32_t> changes_after(const std::vector<Counter>& known) const;
  // The Lamport time the next local change starts at.
  Lamport next_lamport() const { return next_lamport_; }
  const std::vector<Id>& frontier() const { return frontier_; }
  VersionVector version(const PeerTable& peers) const;
  bool empty() const { return store_.change_count() == 0; }

  // Blocks: sealed ones end at these change indices; changes after the
  // last one form the open tail.
  const std::vector<std::uint32_t>& sealed_block_ends() const { return sealed_ends_; }

  std::size_t memory_bytes() const;

 private:
  void index_change(std::uint32_t index);

  ChangeStore store_;
  bool open_ = false;
  PeerIndex by_peer_;
  std::vector<Counter> ends_;
  std::vector<Id> frontier_;
  Lamport next_lamport_ = 1;
  std::vector<std::uint32_t> sealed_ends_;
  std::size_t tail_ops_ = 0;
};

}  // namespace crdt::detail
