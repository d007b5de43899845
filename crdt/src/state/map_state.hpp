#pragma once
// Visible state of one map: per key the winning write (last writer by
// Lamport time, then peer id) and the stamp of the key's first write, which
// orders the keys.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model.hpp"
#include "tables.hpp"
#include "util/flat_map.hpp"

namespace crdt::detail {

struct MapEntry {
  std::uint32_t key = 0;
  Lamport first_lamport = 0;      // earliest write of this key: orders keys
  std::uint32_t first_peer = 0;   // (a peer slot)
  Lamport winner_lamport = 0;     // the write that holds (its peer is winner_id's)
  Id winner_id;
  Val value;  // child containers as links; Erased when the write that holds deleted the key

  bool erased() const { return value.kind == ValKind::Erased; }
  Stamp first(const PeerTable& peers) const { return Stamp{first_lamport, peers.id(first_peer)}; }
  Stamp winner(const PeerTable& peers) const { return Stamp{winner_lamport, peers.id(winner_id.peer)}; }
};
static_assert(sizeof(MapEntry) <= 36, "one entry per key of every map: keep it small");

// Room for the entries of a document's many small maps (a show has a few
// keys in each of hundreds of thousands): blocks of the exact size, carved
// from large slabs with no header per block, and a freed block kept for the
// next map that needs its size. Larger maps take their blocks from the heap.
class MapEntryPool {
 public:
  static constexpr std::uint32_t kPooledUpTo = 16;

  MapEntry* allocate(std::uint32_t capacity);
  void release(MapEntry* block, std::uint32_t capacity);
  std::size_t memory_bytes() const { return slabs_.size() * kSlabEntries * sizeof(MapEntry); }

 private:
  static constexpr std::size_t kSlabEntries = 4096;
  std::vector<std::unique_ptr<MapEntry[]>> slabs_;
  std::size_t slab_used_ = kSlabEntries;
  // Freed blocks by capacity, each holding the next one's address.
  std::array<MapEntry*, kPooledUpTo + 1> free_{};
};

class MapState {
 public:
  MapState() = default;
  MapState(const MapState&) = delete;
  MapState& operator=(const MapState&) = delete;
  ~MapState();

  MapEntry* find(std::uint32_t key);
  const MapEntry* find(std::uint32_t key) const;
  // Applies a write (a value, or Val::erased()) with its stamp.
  void apply(std::uint32_t key, Stamp stamp, Id id, const Val& value, const PeerTable& peers, MapEntryPool& pool);
  // Entries in key order (first write first).
  std::span<const MapEntry> ordered(const PeerTable& peers) const;
  std::size_t capacity() const { return room(); }
  // Whether the entries' block is the map's own rather than the pool's.
  bool owns_block() const { return room() > MapEntryPool::kPooledUpTo; }
  void reserve(std::size_t entries, MapEntryPool& pool);

 private:
  std::span<MapEntry> entries() const { return {entries_, size_}; }
  std::uint32_t room() const { return static_cast<std::uint32_t>(capacity_); }
  void rebuild_index() const;

  MapEntry* entries_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ : 31 = 0;
  mutable std::uint32_t unsorted_ : 1 = 0;
  mutable std::unique_ptr<FlatMap<std::uint32_t>> index_;  // large maps only
};
static_assert(sizeof(MapState) <= 24, "one per map of a document: keep it small");

}  // namespace crdt::detail
