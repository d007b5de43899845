#pragma once
// The state half of a document: every container with its visible content.
// It applies operations that were checked before (see import/validate) and
// never fails; it knows nothing of the history.
#include <cstdint>
#include <deque>
#include <vector>

#include "history/change_store.hpp"
#include "model.hpp"
#include "state/container_key.hpp"
#include "state/list_state.hpp"
#include "state/map_state.hpp"
#include "tables.hpp"
#include "util/flat_map.hpp"
#include "util/realloc_array.hpp"

namespace crdt::detail {

// Visibility of a root container: it shows while its newest direct write is
// newer than its newest deletion.
struct RootMeta {
  Stamp first;    // its first direct write: orders the roots
  Stamp touched;  // its newest direct write
  Stamp cleared;  // its newest deletion
  bool has_touch = false;
  bool has_cleared = false;
  bool visible() const { return has_touch && (!has_cleared || cleared < touched); }
};

// A large show holds close to a million containers: a slot is a few
// numbers, its map or list state sits in the state's pool of its kind.
struct ContainerSlot {
  ContainerKey key;
  std::uint32_t parent = kNone;
  std::uint32_t depth = 0;      // roots are 1
  std::uint32_t root = kNone;   // roots: their RootMeta
  std::uint32_t state = kNone;  // its MapState or ListState, by key.kind
};
static_assert(sizeof(ContainerSlot) <= 32, "one slot per container: keep it small");

// Where the child containers are, by the id of the op that created them: an
// open-addressed table of slot numbers whose keys are read from the slots
// themselves, so that an entry costs four bytes.
class ChildIndex {
 public:
  std::uint32_t find(Id creator, const ReallocArray<ContainerSlot>& slots) const;
  void insert(std::uint32_t slot, const ReallocArray<ContainerSlot>& slots);
  std::size_t memory_bytes() const { return table_.capacity() * sizeof(std::uint32_t); }

 private:
  std::size_t bucket(Id creator) const;
  void rehash(std::size_t capacity, const ReallocArray<ContainerSlot>& slots);

  std::vector<std::uint32_t> table_;  // kNone marks a free bucket
  std::size_t size_ = 0;
};

class DocState {
 public:
  explicit DocState(const PeerTable& peers) : peers_(peers) {}

  // The slot of a container, or kNone.
  std::uint32_t find(const ContainerKey& key) const;
  std::uint32_t ensure_root(ContainerKind kind, std::uint32_t name);
  const ContainerSlot& slot(std::uint32_t s) const { return slots_[s]; }
  ContainerSlot& slot(std::uint32_t s) { return slots_[s]; }
  std::size_t slot_count() const { return slots_.size(); }
  std::size_t memory_bytes() const;
  // A container's map or list state; null when it is of the other kind.
  MapState* map(std::uint32_t s) { return slots_[s].key.kind == ContainerKind::Map ? &maps_[slots_[s].state] : nullptr; }
  const MapState* map(std::uint32_t s) const { return const_cast<DocState*>(this)->map(s); }
  ListState* list(std::uint32_t s) {
    return slots_[s].key.kind == ContainerKind::List ? &lists_[slots_[s].state] : nullptr;
  }
  const ListState* list(std::uint32_t s) const { return const_cast<DocState*>(this)->list(s); }

  // Applies one op of `store` (its container and links already resolved to slots).
  void apply(const ChangeStore& store, const OpRec& op, Id first, Stamp stamp);
  // A value as the state holds it: a NewContainer written by op `id` into
  // `parent` becomes a link to that child's slot, created on first sight.
  Val materialize(Val value, Id id, std::uint32_t parent);

  // Room for this many entries in a map.
  void reserve_map(std::uint32_t s, std::size_t entries) { map(s)->reserve(entries, map_entries_); }
  // A direct write into a container: roots order and show by these.
  void note_write(std::uint32_t slot, Stamp stamp) { touch(slots_[slot], stamp); }

  // Visible roots in the order of their first write.
  std::vector<std::uint32_t> visible_roots() const;
  bool map_entry_visible(const ContainerSlot& s, const MapEntry& e) const {
    if (e.erased()) return false;
    if (s.root == kNone) return true;
    const RootMeta& r = root_meta_[s.root];
    return !r.has_cleared || r.cleared < e.winner(peers_);
  }
  // Whether a root container shows (false for any other).
  bool root_visible(std::uint32_t slot) const {
    const ContainerSlot& s = slots_[slot];
    return s.root != kNone && root_meta_[s.root].visible();
  }
  // Whether a container can be reached from a visible root.
  bool attached(std::uint32_t slot) const;

 private:
  std::uint32_t create(const ContainerKey& key, std::uint32_t parent);
  void touch(ContainerSlot& s, Stamp stamp);

  const PeerTable& peers_;
  ReallocArray<ContainerSlot> slots_;
  // Blocks that never move: no state is copied as the pools grow.
  std::deque<MapState> maps_;
  MapEntryPool map_entries_;
  std::deque<ListState> lists_;
  std::vector<RootMeta> root_meta_;
  FlatMap<std::uint32_t> roots_;  // (name << 1 | kind) -> slot
  ChildIndex children_;
};

}  // namespace crdt::detail
