#include "state/map_state.hpp"

#include <algorithm>

#include "util/gentle_growth.hpp"

namespace crdt::detail {

namespace {
constexpr std::size_t kIndexFrom = 24;  // linear search is faster below this
}

void MapState::rebuild_index() const {
  if (entries_.size() < kIndexFrom) {
    index_.reset();
    return;
  }
  index_ = std::make_unique<FlatMap<std::uint32_t>>();
  for (std::uint32_t i = 0; i < entries_.size(); ++i) (*index_)[entries_[i].key] = i;
}

const MapEntry* MapState::find(std::uint32_t key) const {
  if (index_) {
    const std::uint32_t* at = index_->find(key);
    return at ? &entries_[*at] : nullptr;
  }
  for (const auto& e : entries_) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

MapEntry* MapState::find(std::uint32_t key) {
  return const_cast<MapEntry*>(static_cast<const MapState*>(this)->find(key));
}

void MapState::apply(std::uint32_t key, Stamp stamp, Id id, const Val& value, const PeerTable& peers) {
  MapEntry* e = find(key);
  if (!e) {
    if (!entries_.empty() && stamp < entries_.back().first(peers)) unsorted_ = true;
    reserve_for_one_more(entries_);
    entries_.push_back(MapEntry{key, stamp.lamport, id.peer, stamp.lamport, id, value});
    if (entries_.size() == kIndexFrom) {
      rebuild_index();
    } else if (index_) {
      (*index_)[key] = static_cast<std::uint32_t>(entries_.size() - 1);
    }
    return;
  }
  if (stamp < e->first(peers)) {
    e->first_lamport = stamp.lamport;
    e->first_peer = id.peer;
    unsorted_ = true;
  }
  if (e->winner(peers) < stamp) {
    e->winner_lamport = stamp.lamport;
    e->winner_id = id;
    e->value = value;
  }
}

const std::vector<MapEntry>& MapState::ordered(const PeerTable& peers) const {
  if (unsorted_) {
    std::sort(entries_.begin(), entries_.end(),
              [&](const MapEntry& a, const MapEntry& b) { return a.first(peers) < b.first(peers); });
    unsorted_ = false;
    rebuild_index();
  }
  return entries_;
}

}  // namespace crdt::detail
