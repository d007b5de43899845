// A snapshot into an empty document: its history is taken as it was decoded
// and the state is set up without replaying it. Map entries, roots and
// child containers come from one pass over the ops (no merging is needed to
// apply them); each list's elements go straight to the places the
// snapshot's layout gives them instead of being integrated one by one.
// What the layouts claim was checked against the history when the blob was
// read (history/element_places.cpp) and the plan checked the history
// itself, so nothing here can fail.
#include "doc_impl.hpp"

namespace crdt::detail {

bool DocImpl::can_restore(const DecodedBlob& blob, const ImportPlan& plan) const {
  if (!blob.has_layouts || !oplog_.empty() || pending_.store.change_count() != 0 || !plan.pending.empty()) return false;
  const std::size_t n = blob.batch.store.change_count();
  if (plan.apply.size() != n) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!(plan.apply[i] == ChangeRef{kBlobSource, i})) return false;
  }
  return true;
}

void DocImpl::restore_snapshot(DecodedBlob& blob) {
  const std::vector<ContainerKey>& containers = blob.batch.containers;
  const ElementPlaces& places = blob.places;
  OpLog log;
  log.adopt(std::move(blob.batch.store), blob.block_ends);
  std::vector<std::uint32_t> slots(containers.size(), kNone);
  auto slot_of = [&](std::uint32_t index) {
    std::uint32_t& s = slots[index];
    if (s == kNone) {
      const ContainerKey& key = containers[index];
      s = key.root ? state_.ensure_root(key.kind, key.name) : state_.find(key);
    }
    return s;
  };
  std::vector<std::vector<ListElem>> elems(containers.size());
  for (std::size_t i = 0; i < containers.size(); ++i) elems[i].resize(places.count[i]);
  // Writes per map: each map's entries are allocated once, about as many as it needs.
  std::vector<std::uint32_t> map_writes(containers.size(), 0);
  for (std::size_t i = 0; i < log.store().op_count(); ++i) {
    const OpRec& op = log.store().op(i);
    if (op.kind == OpKind::MapSet || op.kind == OpKind::MapErase) ++map_writes[op.container];
  }

  ChangeStore& store = log.store();
  for (std::size_t c = 0; c < store.change_count(); ++c) {
    const ChangeRec& change = store.change(c);
    const PeerId peer = peers_.id(change.peer);
    for (std::uint32_t i = change.op_begin; i < change.op_end; ++i) {
      const std::uint32_t index = store.op(i).container;  // the blob's, before remapping
      store.remap_containers(i, slot_of);
      const OpRec& op = store.op(i);
      const Id first{change.peer, op.counter};
      const Stamp stamp{change.lamport_of(op.counter), peer};
      if (op.kind == OpKind::ListInsert) {
        auto values = store.insert_values(op);
        for (std::uint32_t k = 0; k < values.size(); ++k) {
          const Id id{change.peer, op.counter + static_cast<Counter>(k)};
          elems[index][places.place_of(i, k)] =
              ListElem{id, stamp.lamport + k, false, state_.materialize(values[k], id, op.container)};
        }
        state_.note_write(op.container, stamp);
      } else if (op.kind == OpKind::ListErase) {
        for (const IdSpan& span : store.erase_spans(op)) {
          for (Counter k = 0; k < span.len; ++k) {
            // Deleted elements were inserted earlier, into the same list (the plan checked it).
            const Id id{span.peer, span.counter + k};
            const OpRec* insert = log.find_op(id);
            const auto at = static_cast<std::size_t>(insert - &store.op(0));
            elems[index][places.place_of(at, static_cast<std::uint32_t>(id.counter - insert->counter))].erased = true;
          }
        }
        state_.note_write(op.container, stamp);
      } else {
        if ((op.kind == OpKind::MapSet || op.kind == OpKind::MapErase) && map_writes[index] != 0) {
          state_.reserve_map(op.container, map_writes[index]);
          map_writes[index] = 0;
        }
        state_.apply(store, op, first, stamp);
      }
    }
  }
  for (std::uint32_t i = 0; i < containers.size(); ++i) {
    if (!elems[i].empty()) state_.list(slot_of(i))->restore(std::move(elems[i]), peers_);
  }
  oplog_ = std::move(log);
}

}  // namespace crdt::detail
