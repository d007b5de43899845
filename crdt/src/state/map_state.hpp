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
  Lamport first_lamport = 0;  // earliest write of this key: orders keys
  PeerId first_peer = 0;
  Lamport winner_lamport = 0;  // the write that holds (its peer is winner_id's)
  Id winner_id;
  bool erased = false;
  Val value;  // child containers as links

  Stamp first() const { return Stamp{first_lamport, first_peer}; }
  Stamp winner(const PeerTable& peers) const { return Stamp{winner_lamport, peers.id(winner_id.peer)}; }
};
static_assert(sizeof(MapEntry) <= 48, "one entry per key of every map: keep it small");

class MapState {
 public:
  MapEntry* find(std::uint32_t key);
  const MapEntry* find(std::uint32_t key) const;
  // Applies a write (`erase` or a value) with its stamp.
  void apply(std::uint32_t key, Stamp stamp, Id id, bool erase, const Val& value, const PeerTable& peers);
  // Entries in key order (first write first).
  const std::vector<MapEntry>& ordered() const;
  void reserve(std::size_t entries) { entries_.reserve(entries); }

 private:
  mutable std::vector<MapEntry> entries_;
  mutable bool unsorted_ = false;
  mutable std::unique_ptr<FlatMap<std::uint32_t>> index_;  // large maps only
  void rebuild_index() const;
};

}  // namespace crdt::detail
