// Local operations: each applies to the state at once and joins the open
// change, which `commit` closes and hands to the history.
#include <algorithm>
#include <limits>

#include "codec/utf8.hpp"
#include "doc_impl.hpp"

namespace crdt::detail {

// peers_ is declared before state_ and self_, so it is already built when both initialisers use
// it. Keep that order in the class.
DocImpl::DocImpl(PeerId peer) : state_(peers_), self_(peers_.intern(peer)) {}

void DocImpl::set_peer_id(PeerId peer) {
  // The open change belongs to the old peer. Left open, it would go on growing while next_id hands
  // out ids under the new one.
  commit({});
  self_ = peers_.intern(peer);
}

// Records no op: the slot exists locally, and create_root is what writes a root's creation into
// the history.
std::uint32_t DocImpl::root_slot(ContainerKind kind, std::string_view name) {
  return state_.ensure_root(kind, keys_.intern(name));
}

Status DocImpl::check_kind(std::uint32_t slot, ContainerKind kind) const {
  if (state_.slot(slot).key.kind != kind) {
    return make_error(Errc::WrongContainerKind, std::string("not a ") + container_kind_name(kind));
  }
  return Ok{};
}

// Does not reserve anything: the id is taken once the caller adds its op to the store. Each caller
// therefore adds one op covering `len` counters before asking again.
Result<Id> DocImpl::next_id(Counter len) {
  if (!oplog_.has_open_change()) {
    oplog_.open_change(self_, oplog_.end(self_), oplog_.next_lamport(), oplog_.frontier());
  }
  const ChangeRec& txn = oplog_.store().last_change();
  // Summed in 64 bits so that the check itself cannot wrap. With the end one below the maximum
  // counter, a len of 1 still fits and 2 is refused.
  const std::int64_t end = std::int64_t(txn.end()) + len;
  if (end > std::numeric_limits<Counter>::max() ||
      std::uint64_t(txn.lamport) + std::uint64_t(txn.len) + std::uint64_t(len) > std::numeric_limits<Lamport>::max()) {
    return make_error(Errc::LimitExceeded, "this peer has used up its operation counter");
  }
  return Id{self_, txn.end()};
}

// The op must already be in the store's last change, because its stamp is worked out from that
// change's lamport. Noting the container here is what fills the touched report that commit sends.
void DocImpl::apply_new_op(std::uint32_t op_index, Id id) {
  const ChangeStore& store = oplog_.store();
  state_.apply(store, store.op(op_index), id, stamp_of(id, store.last_change().lamport_of(id.counter)));
  note_touched(store.op(op_index).container);
}

Status DocImpl::check_value(std::uint32_t parent, const Val& value) const {
  // Only a new container adds a level. A parent already at kMaxNestingDepth still takes plain
  // values.
  if (value.is_new_container() && state_.slot(parent).depth >= kMaxNestingDepth) {
    return make_error(Errc::LimitExceeded, "containers nested deeper than " + std::to_string(kMaxNestingDepth));
  }
  return Ok{};
}

Result<Val> DocImpl::value_of(const Scalar& value) {
  return std::visit(
      [&](const auto& x) -> Result<Val> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return Val::null();
        } else if constexpr (std::is_same_v<T, bool>) {
          return Val::boolean(x);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return Val::integer(x);
        } else if constexpr (std::is_same_v<T, double>) {
          return Val::number(x);
        } else {
          // Both checks come before the pool is touched, so a refused text leaves nothing behind
          // in it.
          if (!codec::is_valid_utf8(x)) return make_error(Errc::InvalidUtf8, "text value is not UTF-8");
          // A text that no blob could carry is refused now rather than at export.
          if (x.size() > kMaxBlobBytes) return make_error(Errc::LimitExceeded, "text value larger than a blob may be");
          return Val::text(strings_.add(x));
        }
      },
      value);
}

Status DocImpl::map_set(std::uint32_t slot, std::string_view key, Val value) {
  if (!codec::is_valid_utf8(key)) return make_error(Errc::InvalidUtf8, "map key is not UTF-8");
  return map_set_key(slot, keys_.intern(key), std::move(value));
}

Status DocImpl::map_set_key(std::uint32_t slot, std::uint32_t key, Val value) {
  // Kind and value are checked before next_id, which may open a change: a write refused here
  // leaves the history as it was.
  if (auto s = check_kind(slot, ContainerKind::Map); !s) return s;
  if (auto s = check_value(slot, value); !s) return s;
  auto id = next_id(1);
  if (!id) return id.error();
  const ContainerSlot& c = state_.slot(slot);
  // Read before the new op is applied, since undo needs the entry's previous winner and whether it
  // was visible. A key never written gives an empty id and false.
  const MapEntry* before = state_.map(slot)->find(key);
  if (!captures_.empty()) {
    txn_undo_.push_back(UndoRecord{UndoRecord::Kind::MapWrite, slot, key, *id, before ? before->winner_id : Id{},
                                   before && state_.map_entry_visible(c, *before), 0, {}});
  }
  apply_new_op(oplog_.store().add_map_set(slot, key, value), *id);
  return Ok{};
}

Status DocImpl::map_erase(std::uint32_t slot, std::string_view key) {
  if (auto s = check_kind(slot, ContainerKind::Map); !s) return s;
  std::uint32_t k;
  // Looked up rather than interned: a key the table does not know cannot be in the map, and
  // erasing it should not add it.
  if (!keys_.find(key, k)) return Ok{};
  return map_erase_key(slot, k);
}

Status DocImpl::map_erase_key(std::uint32_t slot, std::uint32_t key) {
  if (auto s = check_kind(slot, ContainerKind::Map); !s) return s;
  const ContainerSlot& c = state_.slot(slot);
  const MapEntry* before = state_.map(slot)->find(key);
  // Returning before next_id means that erasing an absent or hidden entry opens no change and
  // records no op.
  if (!before || !state_.map_entry_visible(c, *before)) return Ok{};  // nothing to delete
  auto id = next_id(1);
  if (!id) return id.error();
  if (!captures_.empty()) {
    txn_undo_.push_back(UndoRecord{UndoRecord::Kind::MapWrite, slot, key, *id, before->winner_id, true, 0, {}});
  }
  apply_new_op(oplog_.store().add_map_erase(slot, key), *id);
  return Ok{};
}

Status DocImpl::list_insert(std::uint32_t slot, std::size_t index, Val value) {
  if (auto s = check_kind(slot, ContainerKind::List); !s) return s;
  const ListState& list = *state_.list(slot);
  if (index > list.visible_count()) {
    return make_error(Errc::IndexOutOfRange,
                      "insert at " + std::to_string(index) + " into a list of " + std::to_string(list.visible_count()));
  }
  // Stays empty for index 0, which stands for the front of the list.
  Id origin;
  if (index > 0) {
    // The element before the new one: the last visible one when appending.
    const auto& elems = list.elems();
    std::size_t pos;
    if (index == list.visible_count()) {
      // Hidden elements at the tail are stepped over. With A, B visible and C deleted, pos goes
      // from 3 to 2 and then to 1, so B is the origin. A visible element exists because index is
      // above 0.
      pos = elems.size();
      while (pos > 0 && !list.visible(elems[pos - 1], peers_)) --pos;
      --pos;
    } else {
      pos = list.position_of_visible(index - 1, peers_);
    }
    origin = elems[pos].id;
  }
  std::vector<Val> values;
  values.push_back(std::move(value));
  return list_insert_after(slot, origin, std::move(values));
}

Status DocImpl::list_insert_after(std::uint32_t slot, Id origin, std::vector<Val> values, Id* first_out) {
  if (auto s = check_kind(slot, ContainerKind::List); !s) return s;
  for (const Val& v : values) {
    if (auto s = check_value(slot, v); !s) return s;
  }
  // One op inserts the whole run and uses one counter per value, so the elements get consecutive
  // ids starting at *id. `first_out` is written only on success.
  auto id = next_id(static_cast<Counter>(values.size()));
  if (!id) return id.error();
  if (!captures_.empty()) {
    txn_undo_.push_back(UndoRecord{UndoRecord::Kind::ListInserted, slot, 0, *id, Id{}, false,
                                   static_cast<Counter>(values.size()), {}});
  }
  apply_new_op(oplog_.store().add_list_insert(slot, origin, values), *id);
  if (first_out) *first_out = *id;
  return Ok{};
}

Status DocImpl::list_erase(std::uint32_t slot, std::size_t index, std::size_t count) {
  if (auto s = check_kind(slot, ContainerKind::List); !s) return s;
  const ListState& list = *state_.list(slot);
  // Subtracting instead of adding index and count avoids overflow for huge counts; the first test
  // keeps the subtraction from going below zero.
  if (index > list.visible_count() || count > list.visible_count() - index) {
    return make_error(Errc::IndexOutOfRange, "delete " + std::to_string(count) + " from " + std::to_string(index) +
                                                 " in a list of " + std::to_string(list.visible_count()));
  }
  if (count == 0) return Ok{};
  std::vector<Id> ids;
  ids.reserve(count);
  const auto& elems = list.elems();
  // Finds the start once and walks on, skipping hidden elements. The ids are gathered before
  // anything is erased, so positions do not shift during the walk.
  for (std::size_t p = list.position_of_visible(index, peers_); p < elems.size() && ids.size() < count; ++p) {
    if (list.visible(elems[p], peers_)) ids.push_back(elems[p].id);
  }
  return list_erase_ids(slot, ids);
}

// The element's own value goes to its new place: a child container keeps
// its identity, so writes into it that peers make meanwhile are kept.
Status DocImpl::list_move(std::uint32_t slot, std::size_t from, std::size_t to) {
  if (auto s = check_kind(slot, ContainerKind::List); !s) return s;
  const ListState& list = *state_.list(slot);
  if (from >= list.visible_count() || to >= list.visible_count()) {
    return make_error(Errc::IndexOutOfRange, "move from " + std::to_string(from) + " to " + std::to_string(to) +
                                                 " in a list of " + std::to_string(list.visible_count()));
  }
  if (from == to) return Ok{};
  // Copied because the erase and insert below change the list. `to` counts places after the
  // removal: moving 0 to 2 in A B C D leaves B C D, then gives B C A D. Both ops join the same
  // open change.
  const Val value = list.elems()[list.position_of_visible(from, peers_)].value;
  if (auto erased = list_erase(slot, from, 1); !erased) return erased;
  return list_insert(slot, to, value);
}

Status DocImpl::list_erase_ids(std::uint32_t slot, const std::vector<Id>& ids) {
  if (ids.empty()) return Ok{};
  // One counter is enough however many elements go, since the op names them by id.
  auto id = next_id(1);
  if (!id) return id.error();
  std::vector<IdSpan> spans;
  // Joins only neighbours in the given order: counters 4, 5 and 9 of one peer become a span of
  // length 2 at 4 and one of length 1 at 9.
  for (const Id& e : ids) {
    if (!spans.empty()) {
      IdSpan& last = spans.back();
      if (last.peer == e.peer && last.counter + last.len == e.counter) {
        ++last.len;
        continue;
      }
    }
    spans.push_back(IdSpan{e.peer, e.counter, 1});
  }
  if (!captures_.empty()) {
    txn_undo_.push_back(UndoRecord{UndoRecord::Kind::ListErased, slot, 0, *id, Id{}, false, 0, ids});
  }
  apply_new_op(oplog_.store().add_list_erase(slot, spans), *id);
  return Ok{};
}

Status DocImpl::create_root(std::uint32_t slot) {
  // A root that is already visible gets no second op. Unlike map and list writes, root ops add no
  // undo record.
  if (state_.root_visible(slot)) return Ok{};
  auto id = next_id(1);
  if (!id) return id.error();
  apply_new_op(oplog_.store().add_root_op(OpKind::RootCreate, slot), *id);
  return Ok{};
}

Status DocImpl::delete_root(std::uint32_t slot) {
  if (!state_.root_visible(slot)) return Ok{};
  auto id = next_id(1);
  if (!id) return id.error();
  apply_new_op(oplog_.store().add_root_op(OpKind::RootDelete, slot), *id);
  return Ok{};
}

void DocImpl::commit(std::string_view origin) {
  // Makes commit free to call ahead of exports, imports and peer changes: with nothing open, no
  // listener runs and the revision stays.
  if (!oplog_.has_open_change()) return;
  oplog_.close_change();
  ++revision_;
  // Taken before any listener runs, because it turns child slots into list positions that a
  // listener's own edits could shift. It also empties touches_ for the next change.
  std::vector<TouchedRoot> touched = touched_report();
  std::vector<UndoRecord> undo = std::move(txn_undo_);
  // A moved-from vector has no promised content, so it is cleared before the next change adds to
  // it.
  txn_undo_.clear();
  // The change just closed is the newest, so its index is the count less one. It must be read now,
  // as a listener may add more.
  const auto committed = static_cast<std::uint32_t>(oplog_.change_count() - 1);

  // Listeners may commit, import or export again: everything above is done.
  if (!captures_.empty()) captures_.emit(origin, undo);
  if (!local_updates_.empty()) {
    // The update carries this one change alone, and is encoded only when somebody listens.
    const std::uint32_t one[] = {committed};
    local_updates_.emit(encode_updates(oplog_.store(), one, blob_context()));
  }
  emit_change(ChangeEvent{EventSource::Local, std::string(origin)}, std::move(touched));
}

std::uint32_t DocImpl::newest_child(ContainerKind kind) const {
  const ChangeRec& txn = oplog_.store().last_change();
  // A child container is keyed by the op that created it, so the last counter of the newest change
  // finds it. Call this right after the creating write, before another op follows.
  return state_.find(ContainerKey{kind, false, 0, Id{self_, txn.end() - 1}});
}

std::optional<Val> DocImpl::written_value(Id write) const {
  const ChangeStore& store = oplog_.store();
  const OpRec* op = oplog_.find_op(write);
  // Falls back to the open change when the history lookup finds nothing. The peer must match
  // first, since a counter alone does not identify an op.
  if (!op && oplog_.has_open_change() && write.peer == store.last_change().peer) {
    op = store.find_op(store.last_change(), write.counter);
  }
  // An erase counts as no written value too, so only a map set gets past this.
  if (!op || op->kind != OpKind::MapSet) return std::nullopt;
  return store.map_value(*op);
}

}  // namespace crdt::detail
