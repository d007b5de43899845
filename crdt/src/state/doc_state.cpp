/*
 * Applies checked ops to the containers of one document and answers which of them show. Every
 * container is a slot that points at a map or list state in the pool of its kind. A root is looked
 * up by name and kind, a child by the id of the op that created it. apply turns new-container
 * values into links, hands the op to the map or list, then updates the root's stamps.
 * visible_roots and attached read those stamps, so deleting a root hides content without freeing
 * it.
 */
#include "state/doc_state.hpp"

#include <algorithm>


namespace crdt::detail {

namespace {
// The kind takes the low bit, so a map root and a list root can share a name: name 5 owns keys 10
// and 11.
std::uint64_t root_index(ContainerKind kind, std::uint32_t name) {
  return (std::uint64_t(name) << 1) | static_cast<std::uint64_t>(kind);
}
}  // namespace

// The mask works only while the table size is a non-zero power of two, which insert ensures by
// starting at 16 and doubling.
std::size_t ChildIndex::bucket(Id creator) const {
  const std::uint64_t key = (std::uint64_t(creator.peer) << 32) | static_cast<std::uint32_t>(creator.counter);
  return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 32) & (table_.size() - 1);
}

// The probe ends because at least half of the buckets are free. The kind is not compared here;
// DocState::find does that.
std::uint32_t ChildIndex::find(Id creator, const ReallocArray<ContainerSlot>& slots) const {
  if (table_.empty()) return kNone;
  for (std::size_t i = bucket(creator);; i = (i + 1) & (table_.size() - 1)) {
    const std::uint32_t s = table_[i];
    if (s == kNone || slots[s].key.creator == creator) return s;
  }
}

// Does not look for duplicates, so callers search first. The slot must already be in `slots`,
// where its key is read. With 16 buckets the ninth child triggers the growth to 32.
void ChildIndex::insert(std::uint32_t slot, const ReallocArray<ContainerSlot>& slots) {
  // At most half full: each probe reads a slot (likely a cache miss), and
  // a new container's lookup probes until it finds a free bucket.
  if ((size_ + 1) * 2 > table_.size()) rehash(table_.empty() ? 16 : table_.size() * 2, slots);
  std::size_t i = bucket(slots[slot].key.creator);
  while (table_[i] != kNone) i = (i + 1) & (table_.size() - 1);
  table_[i] = slot;
  ++size_;
}

void ChildIndex::rehash(std::size_t capacity, const ReallocArray<ContainerSlot>& slots) {
  std::vector<std::uint32_t> old = std::move(table_);
  table_.assign(capacity, kNone);
  for (std::uint32_t s : old) {
    if (s == kNone) continue;
    // The mask changed with the table size, so each slot has to be placed anew.
    std::size_t i = bucket(slots[s].key.creator);
    while (table_[i] != kNone) i = (i + 1) & (table_.size() - 1);
    table_[i] = s;
  }
}

std::uint32_t DocState::find(const ContainerKey& key) const {
  if (key.root) {
    const std::uint32_t* s = roots_.find(root_index(key.kind, key.name));
    return s ? *s : kNone;
  }
  const std::uint32_t s = children_.find(key.creator, slots_);
  if (s == kNone || slots_[s].key.kind != key.kind) return kNone;
  return s;
}

// The caller has made sure that the key is absent. A parent must exist already, since the depth
// builds on it.
std::uint32_t DocState::create(const ContainerKey& key, std::uint32_t parent) {
  auto s = static_cast<std::uint32_t>(slots_.size());
  ContainerSlot slot;
  slot.key = key;
  slot.parent = parent;
  slot.depth = parent == kNone ? 1 : slots_[parent].depth + 1;
  if (key.kind == ContainerKind::Map) {
    slot.state = static_cast<std::uint32_t>(maps_.size());
    maps_.emplace_back();
  } else {
    slot.state = static_cast<std::uint32_t>(lists_.size());
    lists_.emplace_back();
  }
  // Stored before the child index sees it, because ChildIndex hashes the key out of the slot
  // array.
  slots_.push_back(slot);
  if (key.root) {
    slots_.back().root = static_cast<std::uint32_t>(root_meta_.size());
    root_meta_.emplace_back();
    roots_.try_emplace(root_index(key.kind, key.name), s);
  } else {
    children_.insert(s, slots_);
  }
  return s;
}

// A root created here stays hidden until a direct write touches it.
std::uint32_t DocState::ensure_root(ContainerKind kind, std::uint32_t name) {
  ContainerKey key{kind, true, name, Id{}};
  std::uint32_t s = find(key);
  return s != kNone ? s : create(key, kNone);
}

Val DocState::materialize(Val value, Id id, std::uint32_t parent) {
  if (!value.is_new_container()) return value;
  ContainerKey key{value.container_kind(), false, 0, id};
  std::uint32_t s = find(key);
  if (s == kNone) s = create(key, parent);
  return Val::link(s);
}

// Minimum and maximum make arrival order irrelevant: lamports 5, 3, 9 leave first at 3 and touched
// at 9.
void DocState::touch(ContainerSlot& s, Stamp stamp) {
  if (s.root == kNone) return;
  RootMeta& r = root_meta_[s.root];
  if (!r.has_touch) {
    r.first = r.touched = stamp;
    r.has_touch = true;
    return;
  }
  r.first = std::min(r.first, stamp);
  r.touched = std::max(r.touched, stamp);
}

void DocState::apply(const ChangeStore& store, const OpRec& op, Id first, Stamp stamp) {
  switch (op.kind) {
    case OpKind::MapSet: {
      // The child gets its slot even if this write then loses to a newer one. Creating it can grow
      // the slot array, so slot references are taken afterwards.
      Val v = materialize(store.map_value(op), first, op.container);
      map(op.container)->apply(op.key(), stamp, first, v, peers_, map_entries_);
      touch(slots_[op.container], stamp);
      break;
    }
    case OpKind::MapErase: {
      // An erase is an entry with a stamp, so an older set that arrives later still loses to it.
      map(op.container)->apply(op.key(), stamp, first, Val::erased(), peers_, map_entries_);
      touch(slots_[op.container], stamp);
      break;
    }
    case OpKind::ListInsert: {
      auto given = store.insert_values(op);
      std::vector<Val> values;
      values.reserve(given.size());
      for (std::size_t i = 0; i < given.size(); ++i) {
        // Value i of a run has its own id: in a run from counter 10, the third value is created by
        // counter 12.
        values.push_back(materialize(given[i], Id{first.peer, first.counter + static_cast<Counter>(i)}, op.container));
      }
      list(op.container)->insert(peers_, store.insert_origin(op), first, stamp.lamport, values);
      touch(slots_[op.container], stamp);
      break;
    }
    case OpKind::ListErase: {
      ListState* l = list(op.container);
      for (const auto& span : store.erase_spans(op)) l->erase(span, peers_);
      touch(slots_[op.container], stamp);
      break;
    }
    case OpKind::RootCreate:
      touch(slots_[op.container], stamp);
      break;
    case OpKind::RootDelete: {
      ContainerSlot& s = slots_[op.container];
      RootMeta& r = root_meta_[s.root];
      if (!r.has_cleared || r.cleared < stamp) {
        r.cleared = stamp;
        r.has_cleared = true;
      }
      // Lists judge visibility themselves and need the stamp; for maps, map_entry_visible compares
      // it on reading.
      if (ListState* l = list(op.container)) l->clear_before(r.cleared, peers_);
      break;
    }
  }
}

std::vector<std::uint32_t> DocState::visible_roots() const {
  std::vector<std::uint32_t> out;
  roots_.for_each([&](std::uint64_t, std::uint32_t s) {
    if (root_visible(s)) out.push_back(s);
  });
  std::sort(out.begin(), out.end(), [&](std::uint32_t a, std::uint32_t b) {
    return root_meta_[slots_[a].root].first < root_meta_[slots_[b].root].first;
  });
  return out;
}

// A child counts only if its parent is attached and still visibly holds the link, as the entry may
// have been overwritten or erased. The recursion ends at a root.
bool DocState::attached(std::uint32_t slot) const {
  const ContainerSlot& s = slots_[slot];
  if (s.key.root) return root_visible(slot);
  const ContainerSlot& parent = slots_[s.parent];
  if (!attached(s.parent)) return false;
  const Val link = Val::link(slot);
  if (const MapState* m = map(s.parent)) {
    for (const auto& e : m->ordered(peers_)) {
      if (map_entry_visible(parent, e) && e.value == link) return true;
    }
    return false;
  }
  const ListState* l = list(s.parent);
  for (const auto& e : l->elems()) {
    if (l->visible(e, peers_) && e.value == link) return true;
  }
  return false;
}

std::size_t DocState::memory_bytes() const {
  std::size_t n = slots_.capacity() * sizeof(ContainerSlot) + root_meta_.capacity() * sizeof(RootMeta) +
                  roots_.memory_bytes() + children_.memory_bytes();
  n += map_entries_.memory_bytes();
  // Pooled blocks are already in the pool's total; only a block the map owns is added.
  for (const MapState& m : maps_) n += sizeof(MapState) + (m.owns_block() ? m.capacity() * sizeof(MapEntry) : 0);
  for (const ListState& l : lists_) n += sizeof(ListState) + l.memory_bytes();
  return n;
}

}  // namespace crdt::detail
