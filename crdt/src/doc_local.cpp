// Local operations: each applies to the state at once and joins the open
// change, which `commit` closes and hands to the history.
#include <algorithm>
#include <limits>

#include "codec/utf8.hpp"
#include "doc_impl.hpp"

namespace crdt::detail {

DocImpl::DocImpl(PeerId peer) : state_(peers_), self_(peers_.intern(peer)) {}

void DocImpl::set_peer_id(PeerId peer) {
  commit({});
  self_ = peers_.intern(peer);
}

std::uint32_t DocImpl::root_slot(ContainerKind kind, std::string_view name) {
  return state_.ensure_root(kind, keys_.intern(name));
}

Status DocImpl::check_kind(std::uint32_t slot, ContainerKind kind) const {
  if (state_.slot(slot).key.kind != kind) {
    return make_error(Errc::WrongContainerKind, std::string("not a ") + container_kind_name(kind));
  }
  return Ok{};
}

Result<Id> DocImpl::next_id(Counter len) {
  if (!txn_) {
    auto c = std::make_unique<Change>();
    c->peer = self_;
    c->counter = oplog_.end(self_);
    c->lamport = oplog_.next_lamport();
    c->deps = oplog_.frontier();
    txn_ = std::move(c);
  }
  const std::int64_t end = std::int64_t(txn_->end()) + len;
  if (end > std::numeric_limits<Counter>::max() ||
      std::uint64_t(txn_->lamport) + std::uint64_t(txn_->len) + std::uint64_t(len) > std::numeric_limits<Lamport>::max()) {
    return make_error(Errc::LimitExceeded, "this peer has used up its operation counter");
  }
  return Id{self_, txn_->end()};
}

void DocImpl::record(Op op, Id id) {
  op.counter = id.counter;
  const Counter len = op.len();
  state_.apply(op, id, stamp_of(id, lamport_of(id)));
  txn_->ops.push_back(std::move(op));
  txn_->len += len;
}

Status DocImpl::check_value(std::uint32_t parent, const Val& value) const {
  if (auto* s = std::get_if<std::string>(&value); s && !codec::is_valid_utf8(*s)) {
    return make_error(Errc::InvalidUtf8, "text value is not UTF-8");
  }
  if (std::holds_alternative<NewContainer>(value) && state_.slot(parent).depth >= kMaxNestingDepth) {
    return make_error(Errc::LimitExceeded, "containers nested deeper than " + std::to_string(kMaxNestingDepth));
  }
  return Ok{};
}

Status DocImpl::map_set(std::uint32_t slot, std::string_view key, Val value) {
  if (!codec::is_valid_utf8(key)) return make_error(Errc::InvalidUtf8, "map key is not UTF-8");
  return map_set_key(slot, keys_.intern(key), std::move(value));
}

Status DocImpl::map_set_key(std::uint32_t slot, std::uint32_t key, Val value) {
  if (auto s = check_kind(slot, ContainerKind::Map); !s) return s;
  if (auto s = check_value(slot, value); !s) return s;
  auto id = next_id(1);
  if (!id) return id.error();
  const ContainerSlot& c = state_.slot(slot);
  const MapEntry* before = c.map->find(key);
  if (!captures_.empty()) {
    txn_undo_.push_back(UndoRecord{UndoRecord::Kind::MapWrite, slot, key, *id, before ? before->winner_id : Id{},
                                   before && state_.map_entry_visible(c, *before), 0, {}});
  }
  Op op;
  op.kind = OpKind::MapSet;
  op.container = slot;
  op.key = key;
  op.values.push_back(std::move(value));
  record(std::move(op), *id);
  return Ok{};
}

Status DocImpl::map_erase(std::uint32_t slot, std::string_view key) {
  if (auto s = check_kind(slot, ContainerKind::Map); !s) return s;
  std::uint32_t k;
  if (!keys_.find(key, k)) return Ok{};
  return map_erase_key(slot, k);
}

Status DocImpl::map_erase_key(std::uint32_t slot, std::uint32_t key) {
  if (auto s = check_kind(slot, ContainerKind::Map); !s) return s;
  const ContainerSlot& c = state_.slot(slot);
  const MapEntry* before = c.map->find(key);
  if (!before || !state_.map_entry_visible(c, *before)) return Ok{};  // nothing to delete
  auto id = next_id(1);
  if (!id) return id.error();
  if (!captures_.empty()) {
    txn_undo_.push_back(UndoRecord{UndoRecord::Kind::MapWrite, slot, key, *id, before->winner_id, true, 0, {}});
  }
  Op op;
  op.kind = OpKind::MapErase;
  op.container = slot;
  op.key = key;
  record(std::move(op), *id);
  return Ok{};
}

Status DocImpl::list_insert(std::uint32_t slot, std::size_t index, Val value) {
  if (auto s = check_kind(slot, ContainerKind::List); !s) return s;
  const ListState& list = *state_.slot(slot).list;
  if (index > list.visible_count()) {
    return make_error(Errc::IndexOutOfRange,
                      "insert at " + std::to_string(index) + " into a list of " + std::to_string(list.visible_count()));
  }
  Id origin;
  if (index > 0) {
    // The element before the new one: the last visible one when appending.
    const auto& elems = list.elems();
    std::size_t pos;
    if (index == list.visible_count()) {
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
  auto id = next_id(static_cast<Counter>(values.size()));
  if (!id) return id.error();
  if (!captures_.empty()) {
    txn_undo_.push_back(UndoRecord{UndoRecord::Kind::ListInserted, slot, 0, *id, Id{}, false,
                                   static_cast<Counter>(values.size()), {}});
  }
  Op op;
  op.kind = OpKind::ListInsert;
  op.container = slot;
  op.origin = origin;
  op.values = std::move(values);
  record(std::move(op), *id);
  if (first_out) *first_out = *id;
  return Ok{};
}

Status DocImpl::list_erase(std::uint32_t slot, std::size_t index, std::size_t count) {
  if (auto s = check_kind(slot, ContainerKind::List); !s) return s;
  const ListState& list = *state_.slot(slot).list;
  if (index > list.visible_count() || count > list.visible_count() - index) {
    return make_error(Errc::IndexOutOfRange, "delete " + std::to_string(count) + " from " + std::to_string(index) +
                                                 " in a list of " + std::to_string(list.visible_count()));
  }
  if (count == 0) return Ok{};
  std::vector<Id> ids;
  ids.reserve(count);
  const auto& elems = list.elems();
  for (std::size_t p = list.position_of_visible(index, peers_); p < elems.size() && ids.size() < count; ++p) {
    if (list.visible(elems[p], peers_)) ids.push_back(elems[p].id);
  }
  return list_erase_ids(slot, ids);
}

Status DocImpl::list_erase_ids(std::uint32_t slot, const std::vector<Id>& ids) {
  if (ids.empty()) return Ok{};
  auto id = next_id(1);
  if (!id) return id.error();
  Op op;
  op.kind = OpKind::ListErase;
  op.container = slot;
  for (const Id& e : ids) {
    if (!op.spans.empty()) {
      IdSpan& last = op.spans.back();
      if (last.peer == e.peer && last.counter + last.len == e.counter) {
        ++last.len;
        continue;
      }
    }
    op.spans.push_back(IdSpan{e.peer, e.counter, 1});
  }
  if (!captures_.empty()) {
    txn_undo_.push_back(UndoRecord{UndoRecord::Kind::ListErased, slot, 0, *id, Id{}, false, 0, ids});
  }
  record(std::move(op), *id);
  return Ok{};
}

Status DocImpl::create_root(std::uint32_t slot) {
  if (state_.slot(slot).root.visible()) return Ok{};
  auto id = next_id(1);
  if (!id) return id.error();
  Op op;
  op.kind = OpKind::RootCreate;
  op.container = slot;
  record(std::move(op), *id);
  return Ok{};
}

Status DocImpl::delete_root(std::uint32_t slot) {
  if (!state_.slot(slot).root.visible()) return Ok{};
  auto id = next_id(1);
  if (!id) return id.error();
  Op op;
  op.kind = OpKind::RootDelete;
  op.container = slot;
  record(std::move(op), *id);
  return Ok{};
}

void DocImpl::commit(std::string_view origin) {
  if (!txn_) return;
  std::unique_ptr<Change> change = std::move(txn_);
  std::vector<UndoRecord> undo = std::move(txn_undo_);
  txn_undo_.clear();
  const Change* committed = change.get();
  oplog_.append(std::move(change));

  // Listeners may commit, import or export again: everything above is done.
  if (!captures_.empty()) captures_.emit(origin, undo);
  if (!local_updates_.empty()) {
    const Change* one[] = {committed};
    Bytes bytes = encode_blob(format::Mode::Updates, one, peers_, keys_, state_);
    local_updates_.emit(bytes);
  }
  changes_.emit(ChangeEvent{EventSource::Local, std::string(origin)});
}

const Op* DocImpl::find_op(Id id) const {
  if (const Op* op = oplog_.find_op(id)) return op;
  if (txn_ && id.peer == txn_->peer) return find_op_in_change(*txn_, id.counter);
  return nullptr;
}

}  // namespace crdt::detail
