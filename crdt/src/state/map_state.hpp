#pragma once
// Visible state of one map: per key the winning write (last writer by
// Lamport time, then peer id) and the stamp of the key's first write, which
// orders the keys.
#include <cstdint>
#include <memory>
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

class MapState {
 public:
  MapEntry* find(std::uint32_t key);
  const MapEntry* find(std::uint32_t key) const;
  // Applies a write (a value, or Val::erased()) with its stamp.
  void apply(std::uint32_t key, Stamp stamp, Id id, const Val& value, const PeerTable& peers);
  // Entries in key order (first write first).
  const std::vector<MapEntry>& ordered(const PeerTable& peers) const;
  std::size_t capacity() const { return entries_.capacity(); }
  void reserve(std::size_t entries) { entries_.reserve(entries); }

 private:
  mutable std::vector<MapEntry> entries_;
  mutable bool unsorted_ = false;
  mutable std::unique_ptr<FlatMap<std::uint32_t>> index_;  // large maps only
  void rebuild_index() const;
};

}  // namespace crdt::detail
