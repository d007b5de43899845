#include "history/oplog.hpp"

#include <algorithm>

namespace crdt::detail {

const Op* find_op_in_change(const Change& change, Counter counter) {
  if (counter < change.counter || counter >= change.end()) return nullptr;
  auto it = std::upper_bound(change.ops.begin(), change.ops.end(), counter,
                             [](Counter c, const Op& op) { return c < op.counter; });
  if (it == change.ops.begin()) return nullptr;
  --it;
  return counter < it->counter + it->len() ? &*it : nullptr;
}

void OpLog::append(std::unique_ptr<Change> change) {
  const std::uint32_t peer = change->peer;
  if (peer >= ends_.size()) {
    ends_.resize(peer + 1, 0);
    by_peer_.resize(peer + 1);
  }
  ends_[peer] = change->end();
  by_peer_[peer].push_back(change.get());
  next_lamport_ = std::max(next_lamport_, change->lamport_end());
  op_count_ += change->ops.size();

  // The frontier loses the ids this change depends on (and the peer's own
  // previous op) and gains the change's last id.
  std::erase_if(frontier_, [&](const Id& f) {
    if (f.peer == peer && f.counter < change->counter) return true;
    return std::find(change->deps.begin(), change->deps.end(), f) != change->deps.end();
  });
  frontier_.push_back(Id{peer, change->end() - 1});
  changes_.push_back(std::move(change));
}

const Change* OpLog::find_change(Id id) const {
  if (!contains(id)) return nullptr;
  const auto& list = by_peer_[id.peer];
  auto it = std::upper_bound(list.begin(), list.end(), id.counter,
                             [](Counter c, const Change* ch) { return c < ch->counter; });
  if (it == list.begin()) return nullptr;
  --it;
  return id.counter < (*it)->end() ? *it : nullptr;
}

const Op* OpLog::find_op(Id id, const Change** owner) const {
  const Change* change = find_change(id);
  if (!change) return nullptr;
  if (owner) *owner = change;
  return find_op_in_change(*change, id.counter);
}

VersionVector OpLog::version(const PeerTable& peers) const {
  VersionVector vv;
  for (std::uint32_t p = 0; p < ends_.size(); ++p) {
    if (ends_[p] > 0) vv.set(peers.id(p), ends_[p]);
  }
  return vv;
}

}  // namespace crdt::detail
