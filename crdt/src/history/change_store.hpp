#pragma once
// Changes and their operations in flat arrays: one 24-byte record per op,
// with small values inline and nothing allocated per op. The same store
// holds a document's history, the changes decoded from a blob and the
// changes held back for missing dependencies; only what an op's container
// number means differs (a state slot, or an index into a blob's table).
#include <cstdint>
#include <span>
#include <vector>

#include "model.hpp"
#include "util/realloc_array.hpp"

namespace crdt::detail {

// One commit of one peer: consecutive counters and Lamport times.
struct ChangeRec {
  std::uint32_t peer = 0;
  Counter counter = 0;
  Lamport lamport = 0;
  Counter len = 0;
  std::uint32_t op_begin = 0, op_end = 0;    // its ops
  std::uint32_t dep_begin = 0, dep_end = 0;  // the frontier its author had seen

  Counter end() const { return counter + len; }
  Lamport lamport_of(Counter c) const { return lamport + static_cast<Lamport>(c - counter); }
  Lamport lamport_end() const { return lamport + static_cast<Lamport>(len); }
};

struct OpRec {
  Counter counter = 0;  // counter of the op's first id
  std::uint32_t container = 0;
  OpKind kind = OpKind::MapSet;
  ValKind val_kind = ValKind::Null;  // MapSet: its value, inline
  std::uint8_t val_small = 0;
  std::uint32_t arg = 0;      // MapSet, MapErase: key slot; ListInsert: element count; ListErase: span count
  std::uint64_t payload = 0;  // MapSet: value bits; ListInsert: first value | origin index << 32; ListErase: first span

  // How many counters the op takes: one per inserted element, else one.
  Counter len() const { return kind == OpKind::ListInsert ? static_cast<Counter>(arg) : 1; }
  std::uint32_t key() const { return arg; }
};
static_assert(sizeof(OpRec) == 24, "an op record stays small: the history holds one per operation");

class ChangeStore {
 public:
  // Building: a change, then its ops in counter order.
  void begin_change(std::uint32_t peer, Counter counter, Lamport lamport, std::span<const Id> deps);
  std::uint32_t add_map_set(std::uint32_t container, std::uint32_t key, const Val& value);
  std::uint32_t add_map_erase(std::uint32_t container, std::uint32_t key);
  std::uint32_t add_list_insert(std::uint32_t container, Id origin, std::span<const Val> values);
  std::uint32_t add_list_erase(std::uint32_t container, std::span<const IdSpan> spans);
  std::uint32_t add_root_op(OpKind kind, std::uint32_t container);
  // Copies a change's header, or one of its ops, from another store.
  void copy_change_header(const ChangeStore& from, const ChangeRec& change);
  std::uint32_t copy_op(const ChangeStore& from, const OpRec& op);
  // Renumbers an op's container and the containers its values link to.
  template <class F>
  void remap_containers(std::uint32_t op_index, F&& container_of);

  // Reading.
  std::size_t change_count() const { return changes_.size(); }
  const ChangeRec& change(std::size_t i) const { return changes_[i]; }
  const ChangeRec& last_change() const { return changes_.back(); }
  std::span<const Id> deps(const ChangeRec& c) const { return {ids_.data() + c.dep_begin, c.dep_end - c.dep_begin}; }
  std::span<const OpRec> ops(const ChangeRec& c) const { return {ops_.data() + c.op_begin, c.op_end - c.op_begin}; }
  std::size_t op_count() const { return ops_.size(); }
  const OpRec& op(std::size_t i) const { return ops_[i]; }
  Val map_value(const OpRec& op) const { return Val::with_bits(op.val_kind, op.val_small, op.payload); }
  std::span<const Val> insert_values(const OpRec& op) const {
    return {values_.data() + static_cast<std::uint32_t>(op.payload), op.arg};
  }
  Id insert_origin(const OpRec& op) const {
    const auto at = static_cast<std::uint32_t>(op.payload >> 32);
    return at == kNone ? Id{} : ids_[at];
  }
  std::span<const IdSpan> erase_spans(const OpRec& op) const {
    return {spans_.data() + static_cast<std::uint32_t>(op.payload), op.arg};
  }
  // The op of a change whose counters include `counter`, or null.
  const OpRec* find_op(const ChangeRec& change, Counter counter) const;

  std::size_t memory_bytes() const;
  void shrink_to_fit();
  // Room for this many more changes and ops, allocated at once.
  void reserve_more(std::size_t changes, std::size_t ops);

 private:
  std::uint32_t push_op(OpRec op);

  std::vector<ChangeRec> changes_;
  ReallocArray<OpRec> ops_;
  std::vector<Id> ids_;  // dependencies and list origins
  std::vector<Val> values_;
  std::vector<IdSpan> spans_;
};

template <class F>
void ChangeStore::remap_containers(std::uint32_t op_index, F&& container_of) {
  OpRec& op = ops_[op_index];
  op.container = container_of(op.container);
  if (op.kind == OpKind::MapSet && op.val_kind == ValKind::Link) {
    op.payload = container_of(static_cast<std::uint32_t>(op.payload));
  } else if (op.kind == OpKind::ListInsert) {
    Val* v = values_.data() + static_cast<std::uint32_t>(op.payload);
    for (std::uint32_t i = 0; i < op.arg; ++i) {
      if (v[i].is_link()) v[i].relink(container_of(v[i].link_target()));
    }
  }
}

}  // namespace crdt::detail
