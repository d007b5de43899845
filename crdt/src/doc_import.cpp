// Import: decode, plan (nothing changes until the whole blob proved
// consistent), then apply the plan, which cannot fail. A snapshot into an
// empty document takes its history and sets up its state directly
// (doc_restore.cpp); anything else is replayed change by change.
#include <algorithm>

#include "doc_impl.hpp"

namespace crdt::detail {

Result<ImportStatus> DocImpl::import(std::span<const std::uint8_t> bytes) {
  commit({});
  // Texts of a failed import leave the pool again.
  const std::size_t texts_before = strings_.size();
  auto fail = [&](const Error& e) -> Result<ImportStatus> {
    strings_.truncate(texts_before);
    return e;
  };
  auto blob = decode_blob(bytes, peers_, keys_, strings_);
  if (!blob) return fail(blob.error());
  const std::vector<ChangeSource> sources = import_sources(*blob);
  auto plan = plan_import(sources, oplog_, state_);
  if (!plan) return fail(plan.error());

  const bool restored = can_restore(*blob, *plan);
  touched_roots_.clear();
  if (restored) {
    restore_snapshot(*blob);
    touched_roots_ = state_.visible_roots();
  } else {
    apply_plan(*plan, sources);
    pending_ = hold_back(*plan, sources);
  }

  ImportStatus status;
  status.applied_changes = plan->fresh_applied;
  status.pending_changes = plan->fresh_pending;
  status.touched_roots = touched_root_names();
  if (!plan->apply.empty()) {
    ++revision_;
    changes_.emit(ChangeEvent{EventSource::Import, {}});
  }
  return status;
}

// Held-back changes first: they are older than the blob's.
std::vector<ChangeSource> DocImpl::import_sources(const DecodedBlob& blob) const {
  static_assert(kBlobSource == 1);
  return {ChangeSource{&pending_, false}, ChangeSource{&blob.batch, true}};
}

void DocImpl::apply_plan(const ImportPlan& plan, std::span<const ChangeSource> sources) {
  for (const ChangeRef& ref : plan.apply) append_and_apply(sources[ref.source], ref.change);
}

// Containers are resolved op by op: a change may create a container and
// write into it.
void DocImpl::append_and_apply(const ChangeSource& source, std::uint32_t change_index) {
  const ChangeStore& from = source.batch->store;
  const auto& containers = source.batch->containers;
  const ChangeRec& change = from.change(change_index);
  auto slot_of = [&](std::uint32_t index) {
    const ContainerKey& key = containers[index];
    return key.root ? state_.ensure_root(key.kind, key.name) : state_.find(key);
  };
  oplog_.open_change(change.peer, change.counter, change.lamport, from.deps(change));
  ChangeStore& to = oplog_.store();
  const PeerId peer = peers_.id(change.peer);
  for (const OpRec& op : from.ops(change)) {
    const std::uint32_t at = to.copy_op(from, op);
    to.remap_containers(at, slot_of);
    const OpRec& added = to.op(at);
    state_.apply(to, added, Id{change.peer, added.counter}, Stamp{change.lamport_of(added.counter), peer});
    note_touched(added.container);
  }
  oplog_.close_change();
}

void DocImpl::note_touched(std::uint32_t slot) {
  while (state_.slot(slot).parent != kNone) slot = state_.slot(slot).parent;
  // Most imports write under one or two roots: a short list beats a set.
  if (std::find(touched_roots_.begin(), touched_roots_.end(), slot) == touched_roots_.end()) {
    touched_roots_.push_back(slot);
  }
}

std::vector<std::string> DocImpl::touched_root_names() const {
  std::vector<std::string> names;
  names.reserve(touched_roots_.size());
  for (std::uint32_t slot : touched_roots_) names.push_back(keys_.text(state_.slot(slot).key.name));
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

ChangeBatch DocImpl::hold_back(const ImportPlan& plan, std::span<const ChangeSource> sources) const {
  ChangeBatch held;
  ContainerNumbering number(held.containers);
  for (const ChangeRef& ref : plan.pending) {
    const ChangeBatch& from = *sources[ref.source].batch;
    const ChangeRec& change = from.store.change(ref.change);
    held.store.copy_change_header(from.store, change);
    for (const OpRec& op : from.store.ops(change)) {
      const std::uint32_t at = held.store.copy_op(from.store, op);
      held.store.remap_containers(at, [&](std::uint32_t index) { return number(from.containers[index]); });
    }
  }
  return held;
}

}  // namespace crdt::detail
