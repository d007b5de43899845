// A snapshot into an empty document: its history is taken as it was decoded
// and the state is set up without replaying it. Map entries, roots and
// child containers come from one pass over the ops (no merging is needed to
// apply them); each list's elements go straight to the places the
// snapshot's layout gives them instead of being integrated one by one.
// Everything the layouts claim is checked against the history first, so a
// failure still changes nothing.
#include "doc_impl.hpp"

namespace crdt::detail {

namespace {

// Where every list element goes: its position in its list, per peer slot
// and counter, and how many elements each container (a blob index) got.
struct ElementPlaces {
  std::vector<std::vector<std::uint32_t>> position;
  std::vector<std::uint32_t> count;
};

Error layout_error(const char* what) { return make_error(Errc::InconsistentHistory, what); }

Result<ElementPlaces> place_elements(const OpLog& log, const std::vector<ContainerKey>& containers,
                                     const ListLayouts& layouts) {
  const ChangeStore& store = log.store();
  ElementPlaces places;
  places.count.assign(containers.size(), 0);
  for (std::size_t i = 0; i < store.op_count(); ++i) {
    const OpRec& op = store.op(i);
    if (op.kind == OpKind::ListInsert) places.count[op.container] += op.arg;
  }
  // Ids are dense per peer from 0 (the plan checked it), so the table is as
  // large as the blob's counters, which the blob's size bounds.
  std::uint32_t peer_slots = 0;
  for (std::size_t c = 0; c < store.change_count(); ++c) peer_slots = std::max(peer_slots, store.change(c).peer + 1);
  places.position.resize(peer_slots);
  for (std::uint32_t p = 0; p < peer_slots; ++p) places.position[p].assign(static_cast<std::size_t>(log.end(p)), kNone);

  // Numbering the blob's table again in its own order reproduces its indices.
  std::vector<ContainerKey> renumbered;
  ContainerNumbering index_of(renumbered);
  for (const ContainerKey& k : containers) index_of(k);
  std::vector<bool> laid_out(containers.size(), false);
  for (const ListLayout& layout : layouts.lists) {
    const std::uint32_t list = index_of(layout.list);
    if (list >= containers.size()) return layout_error("layout of a list the history never wrote into");
    if (laid_out[list]) return layout_error("list laid out twice");
    laid_out[list] = true;
    if (layout.element_count != places.count[list]) return layout_error("layout does not hold the list's elements");
    std::uint32_t next = 0;
    for (std::uint32_t r = layout.run_begin; r < layout.run_end; ++r) {
      const IdSpan& run = layouts.runs[r];
      std::int64_t c = run.counter;
      const std::int64_t stop = std::int64_t(run.counter) + run.len;
      while (c < stop) {
        const OpRec* op = log.find_op(Id{run.peer, static_cast<Counter>(c)});
        if (!op || op->kind != OpKind::ListInsert || op->container != list) {
          return layout_error("layout names an element of another list");
        }
        const std::int64_t op_end = std::min<std::int64_t>(stop, std::int64_t(op->counter) + op->len());
        for (; c < op_end; ++c) {
          std::uint32_t& at = places.position[run.peer][static_cast<std::size_t>(c)];
          if (at != kNone) return layout_error("layout names an element twice");
          at = next++;
        }
      }
    }
  }
  for (std::size_t i = 0; i < containers.size(); ++i) {
    if (places.count[i] >= 2 && !laid_out[i]) return layout_error("list of several elements without a layout");
  }
  return places;
}

}  // namespace

bool DocImpl::can_restore(const DecodedBlob& blob, const ImportPlan& plan) const {
  if (!blob.has_layouts || !oplog_.empty() || pending_.store.change_count() != 0 || !plan.pending.empty()) return false;
  const std::size_t n = blob.batch.store.change_count();
  if (plan.apply.size() != n) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!(plan.apply[i] == ChangeRef{kBlobSource, i})) return false;
  }
  return true;
}

Status DocImpl::restore_snapshot(DecodedBlob& blob) {
  const std::vector<ContainerKey>& containers = blob.batch.containers;
  OpLog log;
  log.adopt(std::move(blob.batch.store), blob.block_ends);
  auto places = place_elements(log, containers, blob.layouts);
  if (!places) return places.error();

  // From here on nothing fails.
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
  for (std::size_t i = 0; i < containers.size(); ++i) elems[i].resize(places->count[i]);
  auto place_of = [&](Id id) {
    const std::uint32_t at = places->position[id.peer][static_cast<std::size_t>(id.counter)];
    return at == kNone ? 0 : at;  // a list's only element
  };

  ChangeStore& store = log.store();
  for (std::size_t c = 0; c < store.change_count(); ++c) {
    const ChangeRec& change = store.change(c);
    const PeerId peer = peers_.id(change.peer);
    for (std::uint32_t i = change.op_begin; i < change.op_end; ++i) {
      const std::uint32_t list = store.op(i).container;  // the blob's index, before remapping
      store.remap_containers(i, slot_of);
      const OpRec& op = store.op(i);
      const Id first{change.peer, op.counter};
      const Stamp stamp{change.lamport_of(op.counter), peer};
      if (op.kind == OpKind::ListInsert) {
        auto values = store.insert_values(op);
        for (std::uint32_t k = 0; k < values.size(); ++k) {
          const Id id{change.peer, op.counter + static_cast<Counter>(k)};
          elems[list][place_of(id)] =
              ListElem{id, stamp.lamport + k, false, state_.materialize(values[k], id, op.container)};
        }
        state_.note_write(op.container, stamp);
      } else if (op.kind == OpKind::ListErase) {
        for (const IdSpan& span : store.erase_spans(op)) {
          for (Counter k = 0; k < span.len; ++k) elems[list][place_of(Id{span.peer, span.counter + k})].erased = true;
        }
        state_.note_write(op.container, stamp);
      } else {
        state_.apply(store, op, first, stamp);
      }
    }
  }
  for (std::uint32_t i = 0; i < containers.size(); ++i) {
    if (!elems[i].empty()) state_.slot(slot_of(i)).list->restore(std::move(elems[i]), peers_);
  }
  oplog_ = std::move(log);
  return Ok{};
}

}  // namespace crdt::detail
