/*
 * Stores one map as a flat array of entries, each with the newest write of its key and the stamp
 * of its earliest one. apply appends or merges entries in arrival order, and ordered sorts them by
 * first stamp only when asked. Larger maps add an index from key to array position, which must
 * follow every move of an entry.
 */
#include "state/map_state.hpp"

#include <algorithm>
#include <cstring>

namespace crdt::detail {

namespace {
constexpr std::size_t kIndexFrom = 24;  // linear search is faster below this

// Exact sizes while small (most maps stop at a few keys), then by half again.
std::uint32_t grown_capacity(std::uint32_t size) {
  if (size < 8) return size + 1;
  // Stops at the largest pooled size before a map gets a block of its own.
  if (size < MapEntryPool::kPooledUpTo) return std::min(size + size / 2, MapEntryPool::kPooledUpTo);
  return size + size / 2;
}
}  // namespace

MapEntry* MapEntryPool::allocate(std::uint32_t capacity) {
  if (capacity > kPooledUpTo) return new MapEntry[capacity];
  if (MapEntry* block = free_[capacity]) {
    // A free block keeps the pointer to the next one in its first bytes.
    std::memcpy(&free_[capacity], static_cast<const void*>(block), sizeof(MapEntry*));
    return block;
  }
  if (slab_used_ + capacity > kSlabEntries) {
    slabs_.push_back(std::make_unique<MapEntry[]>(kSlabEntries));
    slab_used_ = 0;
  }
  MapEntry* block = slabs_.back().get() + slab_used_;
  slab_used_ += capacity;
  return block;
}

// The capacity must be the one allocated, as it selects the free list or delete[].
void MapEntryPool::release(MapEntry* block, std::uint32_t capacity) {
  if (!block) return;
  if (capacity > kPooledUpTo) {
    delete[] block;
    return;
  }
  std::memcpy(static_cast<void*>(block), &free_[capacity], sizeof(MapEntry*));
  free_[capacity] = block;
}

MapState::~MapState() {
  // Pooled blocks go with the pool; only a large map's block is its own.
  if (owns_block()) delete[] entries_;
}

void MapState::reserve(std::size_t entries, MapEntryPool& pool) {
  if (entries <= room()) return;
  MapEntry* grown = pool.allocate(static_cast<std::uint32_t>(entries));
  // Copied before the release, which overwrites the start of a pooled block. Pointers to entries
  // go stale here, but the index holds positions and stays valid.
  std::copy(entries_, entries_ + size_, grown);
  pool.release(entries_, room());
  entries_ = grown;
  capacity_ = static_cast<std::uint32_t>(entries) & 0x7fffffffu;
}

void MapState::rebuild_index() const {
  if (size_ < kIndexFrom) {
    index_.reset();
    return;
  }
  index_ = std::make_unique<FlatMap<std::uint32_t>>();
  for (std::uint32_t i = 0; i < size_; ++i) (*index_)[entries_[i].key] = i;
}

const MapEntry* MapState::find(std::uint32_t key) const {
  if (index_) {
    const std::uint32_t* at = index_->find(key);
    return at ? &entries_[*at] : nullptr;
  }
  for (const auto& e : entries()) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

MapEntry* MapState::find(std::uint32_t key) {
  return const_cast<MapEntry*>(static_cast<const MapState*>(this)->find(key));
}

void MapState::apply(std::uint32_t key, Stamp stamp, Id id, const Val& value, const PeerTable& peers,
                     MapEntryPool& pool) {
  MapEntry* e = find(key);
  if (!e) {
    // A new key older than the last entry breaks the order by first stamp.
    if (size_ > 0 && stamp < entries_[size_ - 1].first(peers)) unsorted_ = 1;
    if (size_ == room()) reserve(grown_capacity(size_), pool);
    entries_[size_++] = MapEntry{key, stamp.lamport, id.peer, stamp.lamport, id, value};
    if (size_ == kIndexFrom) {
      rebuild_index();
    } else if (index_) {
      (*index_)[key] = size_ - 1;
    }
    return;
  }
  // Place and value are settled separately: if a write at 3 arrives after one at 5, the key moves
  // forward but keeps the value from 5.
  if (stamp < e->first(peers)) {
    e->first_lamport = stamp.lamport;
    e->first_peer = id.peer;
    unsorted_ = 1;
  }
  // Strictly older, so applying the same write twice changes nothing.
  if (e->winner(peers) < stamp) {
    e->winner_lamport = stamp.lamport;
    e->winner_id = id;
    e->value = value;
  }
}

std::span<const MapEntry> MapState::ordered(const PeerTable& peers) const {
  if (unsorted_) {
    std::sort(entries_, entries_ + size_,
              [&](const MapEntry& a, const MapEntry& b) { return a.first(peers) < b.first(peers); });
    unsorted_ = 0;
    // Sorting moved the entries, so the recorded positions no longer hold.
    rebuild_index();
  }
  return entries();
}

}  // namespace crdt::detail
