/*
 * Appends changes and their ops to flat arrays and finds ops again by counter. begin_change opens
 * a change, and the add methods extend it through push_op, which assigns the counters. Records
 * refer to dependencies, origins, values and spans by index into shared arrays, so those arrays
 * can grow without invalidating a record. A change's ops form one contiguous range, so only the
 * last change can take more.
 */
#include "history/change_store.hpp"

#include <algorithm>


namespace crdt::detail {

void ChangeStore::begin_change(std::uint32_t peer, Counter counter, Lamport lamport, std::span<const Id> deps) {
  ChangeRec c;
  c.peer = peer;
  c.counter = counter;
  c.lamport = lamport;
  c.op_begin = c.op_end = static_cast<std::uint32_t>(ops_.size());
  c.dep_begin = static_cast<std::uint32_t>(ids_.size());
  // The dependencies go in before any op is added, because list origins are appended to the same
  // array and would otherwise split the range. `deps` must not point into this store's own ids_: a
  // vector cannot insert a range of itself.
  ids_.insert(ids_.end(), deps.begin(), deps.end());
  c.dep_end = static_cast<std::uint32_t>(ids_.size());
  changes_.push_back(c);
}

std::uint32_t ChangeStore::push_op(OpRec op) {
  // Needs a change already begun, as the op joins the last one.
  ChangeRec& c = changes_.back();
  // Any counter set by the caller is replaced. The end is read before len grows: in a change
  // starting at 10, an insert of three elements gets counter 10 and the op after it 13.
  op.counter = c.end();
  c.len += op.len();
  c.op_end = static_cast<std::uint32_t>(ops_.size() + 1);
  ops_.push_back(op);
  return c.op_end - 1;
}

std::uint32_t ChangeStore::add_map_set(std::uint32_t container, std::uint32_t key, const Val& value) {
  OpRec op;
  op.kind = OpKind::MapSet;
  op.container = container;
  op.arg = key;
  op.val_kind = value.kind;
  op.val_small = value.small;
  op.payload = value.bits();
  return push_op(op);
}

std::uint32_t ChangeStore::add_map_erase(std::uint32_t container, std::uint32_t key) {
  OpRec op;
  op.kind = OpKind::MapErase;
  op.container = container;
  op.arg = key;
  return push_op(op);
}

std::uint32_t ChangeStore::add_list_insert(std::uint32_t container, Id origin, std::span<const Val> values) {
  OpRec op;
  op.kind = OpKind::ListInsert;
  op.container = container;
  op.arg = static_cast<std::uint32_t>(values.size());
  // kNone in the upper half stands for no origin, so an insert without one takes no entry in ids_.
  std::uint64_t origin_at = kNone;
  if (!origin.is_none()) {
    origin_at = ids_.size();
    ids_.push_back(origin);
  }
  // Two indices share the payload: first value 7 with origin index 2 is stored as 2 << 32 | 7. The
  // value index must stay below 2^32 or it would run into the origin.
  op.payload = static_cast<std::uint64_t>(values_.size()) | (origin_at << 32);
  values_.insert(values_.end(), values.begin(), values.end());
  return push_op(op);
}

std::uint32_t ChangeStore::add_list_erase(std::uint32_t container, std::span<const IdSpan> spans) {
  OpRec op;
  op.kind = OpKind::ListErase;
  op.container = container;
  op.arg = static_cast<std::uint32_t>(spans.size());
  op.payload = spans_.size();
  spans_.insert(spans_.end(), spans.begin(), spans.end());
  return push_op(op);
}

std::uint32_t ChangeStore::add_root_op(OpKind kind, std::uint32_t container) {
  OpRec op;
  op.kind = kind;
  op.container = container;
  return push_op(op);
}

void ChangeStore::copy_change_header(const ChangeStore& from, const ChangeRec& change) {
  begin_change(change.peer, change.counter, change.lamport, from.deps(change));
}

// The payload of a list op holds indices into `from`'s arrays, so the op is rebuilt through the
// add methods rather than copied as a record. Container and key numbers are taken over unchanged;
// if the two stores number containers differently, remap_containers has to follow. The op gets the
// next counter of the change open here.
std::uint32_t ChangeStore::copy_op(const ChangeStore& from, const OpRec& op) {
  switch (op.kind) {
    case OpKind::MapSet:
      return add_map_set(op.container, op.key(), from.map_value(op));
    case OpKind::MapErase:
      return add_map_erase(op.container, op.key());
    case OpKind::ListInsert:
      return add_list_insert(op.container, from.insert_origin(op), from.insert_values(op));
    case OpKind::ListErase:
      return add_list_erase(op.container, from.erase_spans(op));
    case OpKind::RootCreate:
    case OpKind::RootDelete:
      break;
  }
  return add_root_op(op.kind, op.container);
}

const OpRec* ChangeStore::find_op(const ChangeRec& change, Counter counter) const {
  if (counter < change.counter || counter >= change.end()) return nullptr;
  auto all = ops(change);
  // Finds the first op that starts after `counter`; the one before it is the only candidate. With
  // ops at 10 (three elements), 13 and 14, counter 12 stops at 13, steps back to 10 and matches,
  // since 12 < 10 + 3.
  auto it = std::upper_bound(all.begin(), all.end(), counter, [](Counter c, const OpRec& op) { return c < op.counter; });
  if (it == all.begin()) return nullptr;
  --it;
  return counter < it->counter + it->len() ? &*it : nullptr;
}

// Both numbers are added to what is already stored. The arrays for ids, values and spans are left
// to grow as ops arrive.
void ChangeStore::reserve_more(std::size_t changes, std::size_t ops) {
  changes_.reserve(changes_.size() + changes);
  ops_.reserve(ops_.size() + ops);
}

void ChangeStore::shrink_to_fit() {
  changes_.shrink_to_fit();
  ops_.shrink_to_fit();
  ids_.shrink_to_fit();
  values_.shrink_to_fit();
  spans_.shrink_to_fit();
}

// Counts capacity rather than size, so spare room shows up here until shrink_to_fit gives it back.
std::size_t ChangeStore::memory_bytes() const {
  return changes_.capacity() * sizeof(ChangeRec) + ops_.capacity() * sizeof(OpRec) + ids_.capacity() * sizeof(Id) +
         values_.capacity() * sizeof(Val) + spans_.capacity() * sizeof(IdSpan);
}

}  // namespace crdt::detail
