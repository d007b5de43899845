#pragma once
// Visible state of one map: per key the winning write (last writer by
// Lamport time, then peer id) and the stamp of the key's first write, which
// orders the keys.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model.hpp"

namespace crdt::detail {

struct MapEntry {
  std::uint32_t key = 0;
  Stamp first;   // earliest write of this key: orders keys
  Stamp winner;  // the write that holds
  Id winner_id;
  bool erased = false;
  Val value;  // child containers as ContainerLink
};

class MapState {
 public:
  MapEntry* find(std::uint32_t key);
  const MapEntry* find(std::uint32_t key) const;
  // Applies a write (`erase` or a value) with its stamp; returns the entry.
  void apply(std::uint32_t key, Stamp stamp, Id id, bool erase, const Val& value);
  // Entries in key order (first write first).
  const std::vector<MapEntry>& ordered() const;

 private:
  mutable std::vector<MapEntry> entries_;
  mutable bool unsorted_ = false;
  mutable std::unordered_map<std::uint32_t, std::uint32_t> index_;  // large maps only
  void rebuild_index() const;
};

}  // namespace crdt::detail
