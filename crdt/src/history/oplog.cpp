#include "history/oplog.hpp"

#include <algorithm>

namespace crdt::detail {

void OpLog::open_change(std::uint32_t peer, Counter counter, Lamport lamport, std::span<const Id> deps) {
  store_.begin_change(peer, counter, lamport, deps);
  open_ = true;
}

void OpLog::close_change() {
  open_ = false;
  const auto index = static_cast<std::uint32_t>(store_.change_count() - 1);
  index_change(index);
  tail_ops_ += store_.ops(store_.change(index)).size();
  if (tail_ops_ >= kBlockOps) {
    sealed_ends_.push_back(index + 1);
    tail_ops_ = 0;
  }
}

void OpLog::index_change(std::uint32_t index) {
  const ChangeRec& change = store_.change(index);
  const std::uint32_t peer = change.peer;
  if (peer >= ends_.size()) ends_.resize(peer + 1, 0);
  ends_[peer] = change.end();
  by_peer_.add(store_, index);
  next_lamport_ = std::max(next_lamport_, change.lamport_end());

  // The frontier loses the ids this change depends on (and the peer's own
  // previous op) and gains the change's last id.
  auto deps = store_.deps(change);
  std::erase_if(frontier_, [&](const Id& f) {
    if (f.peer == peer && f.counter < change.counter) return true;
    return std::find(deps.begin(), deps.end(), f) != deps.end();
  });
  frontier_.push_back(Id{peer, change.end() - 1});
}

void OpLog::adopt(ChangeStore store, std::span<const std::uint32_t> block_ends) {
  store_ = std::move(store);
  store_.shrink_to_fit();  // it grew while decoding; from now on it grows by a change at a time
  open_ = false;
  for (std::uint32_t i = 0; i < store_.change_count(); ++i) index_change(i);
  // Blocks that came in full stay as they are; a last one below the size
  // keeps filling, as the writer's own would.
  sealed_ends_.assign(block_ends.begin(), block_ends.end());
  const std::uint32_t tail_begin = sealed_ends_.empty() ? 0 : sealed_ends_.back();
  tail_ops_ = 0;
  for (std::uint32_t i = tail_begin; i < store_.change_count(); ++i) tail_ops_ += store_.ops(store_.change(i)).size();
  if (!sealed_ends_.empty() && sealed_ends_.back() == store_.change_count()) {
    const std::uint32_t last_begin = sealed_ends_.size() > 1 ? sealed_ends_[sealed_ends_.size() - 2] : 0;
    std::size_t last_ops = 0;
    for (std::uint32_t i = last_begin; i < store_.change_count(); ++i) last_ops += store_.ops(store_.change(i)).size();
    if (last_ops < kBlockOps) {
      sealed_ends_.pop_back();
      tail_ops_ = last_ops;
    }
  }
}

std::uint32_t OpLog::find_change(Id id) const {
  // The open change is in the store but not in the index.
  return contains(id) ? by_peer_.find_change(store_, id) : kNone;
}

const OpRec* OpLog::find_op(Id id, const ChangeRec** owner) const {
  const std::uint32_t index = find_change(id);
  if (index == kNone) return nullptr;
  const ChangeRec& change = store_.change(index);
  if (owner) *owner = &change;
  return store_.find_op(change, id.counter);
}

std::vector<std::uint32_t> OpLog::changes_after(const std::vector<Counter>& known) const {
  std::vector<std::uint32_t> out;
  for (std::uint32_t p = 0; p < by_peer_.peer_slots(); ++p) {
    const Counter from = p < known.size() ? known[p] : 0;
    if (ends_[p] <= from) continue;
    out.insert(out.end(), by_peer_.first_ending_after(store_, p, from), by_peer_.changes_of(p).end());
  }
  std::sort(out.begin(), out.end());
  return out;
}

VersionVector OpLog::version(const PeerTable& peers) const {
  VersionVector vv;
  for (std::uint32_t p = 0; p < ends_.size(); ++p) {
    if (ends_[p] > 0) vv.set(peers.id(p), ends_[p]);
  }
  return vv;
}

std::size_t OpLog::memory_bytes() const {
  return store_.memory_bytes() + by_peer_.memory_bytes() + ends_.capacity() * sizeof(Counter) +
         frontier_.capacity() * sizeof(Id) + sealed_ends_.capacity() * sizeof(std::uint32_t);
}

}  // namespace crdt::detail
