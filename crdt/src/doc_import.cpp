// Import: decode, plan (nothing changes until the whole blob proved
// consistent), then apply the plan, which cannot fail. A snapshot into an
// empty document takes its history and sets up its state directly
// (doc_restore.cpp); anything else is replayed change by change.
#include <algorithm>
#include <utility>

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
  touches_.clear();
  if (restored) {
    restore_snapshot(*blob);
    for (std::uint32_t root : state_.visible_roots()) touches_.push_back(RootTouch{root, true, {}, true});
  } else {
    apply_plan(*plan, sources);
    pending_ = hold_back(*plan, sources);
  }

  ImportStatus status;
  status.applied_changes = plan->fresh_applied;
  status.pending_changes = plan->fresh_pending;
  std::vector<TouchedRoot> touched = touched_report();
  for (const TouchedRoot& root : touched) status.touched_roots.push_back(root.name);
  if (!plan->apply.empty()) {
    ++revision_;
    emit_change(ChangeEvent{EventSource::Import, {}}, std::move(touched));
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
  std::uint32_t child = kNone;
  while (state_.slot(slot).parent != kNone) {
    child = slot;
    slot = state_.slot(slot).parent;
  }
  // Most writes go under one or two roots: a short list beats a set.
  auto touch = std::find_if(touches_.begin(), touches_.end(), [&](const RootTouch& t) { return t.root == slot; });
  if (touch == touches_.end()) touch = touches_.insert(touches_.end(), RootTouch{slot, false, {}, false});
  if (touch->children_lost) return;
  if (!state_.list(slot)) {
    touch->whole = true;
    touch->children_lost = true;
    return;
  }
  // A write into the list itself: its elements changed, and the children
  // written into are still worth knowing.
  if (child == kNone) {
    touch->whole = true;
    return;
  }
  // Past some hundreds of elements re-reading the whole root costs less than finding them.
  constexpr std::size_t kMaxChildren = 512;
  if (touch->children.size() >= kMaxChildren) {
    touch->whole = true;
    touch->children_lost = true;
    touch->children = {};
  } else if (touch->children.empty() || touch->children.back() != child) {
    touch->children.push_back(child);
  }
}

std::vector<TouchedRoot> DocImpl::touched_report() {
  std::vector<TouchedRoot> report;
  report.reserve(touches_.size());
  for (RootTouch& touch : touches_) {
    TouchedRoot root{keys_.text(state_.slot(touch.root).key.name), touch.whole, {}, {}, false};
    if (!touch.children_lost) {
      std::sort(touch.children.begin(), touch.children.end());
      touch.children.erase(std::unique(touch.children.begin(), touch.children.end()), touch.children.end());
      if (!touch.whole) root.elements = visible_positions_of(*state_.list(touch.root), touch.children);
      root.written_children = std::move(touch.children);
      root.children_known = true;
    }
    report.push_back(std::move(root));
  }
  touches_.clear();
  std::sort(report.begin(), report.end(), [](const TouchedRoot& a, const TouchedRoot& b) { return a.name < b.name; });
  return report;
}

void DocImpl::emit_change(ChangeEvent event, std::vector<TouchedRoot> touched) {
  // A listener may commit or import again: its own report takes the place
  // of this one while it runs, and this one is back afterwards.
  std::vector<TouchedRoot> outer = std::exchange(reported_, std::move(touched));
  changes_.emit(event);
  reported_ = std::move(outer);
}

// A few children are found by the ops that created them, each element's
// position counted by the list's chunks; more take one pass over the list.
// A child whose element is deleted has no position (the deletion itself,
// if new, made the root whole). `children` is sorted.
std::vector<std::size_t> DocImpl::visible_positions_of(const ListState& list,
                                                       const std::vector<std::uint32_t>& children) const {
  constexpr std::size_t kFoundOneByOne = 16;
  if (children.size() <= kFoundOneByOne) {
    if (auto positions = visible_positions_by_creator(list, children)) return std::move(*positions);
  }
  std::vector<std::size_t> positions;
  std::size_t index = 0;
  for (const ListElem& e : list.elems()) {
    if (!list.visible(e, peers_)) continue;
    if (e.value.is_link() && std::binary_search(children.begin(), children.end(), e.value.link_target())) {
      positions.push_back(index);
    }
    ++index;
  }
  return positions;
}

// A child stands where the op that created it inserted it for as long as
// that element is visible: a move (or an undo) erases the element and puts
// the container in a new one. Nothing when a child's first element is gone
// and it may stand elsewhere.
std::optional<std::vector<std::size_t>> DocImpl::visible_positions_by_creator(
    const ListState& list, const std::vector<std::uint32_t>& children) const {
  std::vector<std::size_t> positions;
  for (const std::uint32_t child : children) {
    const std::size_t at = list.position_of(state_.slot(child).key.creator);
    if (at == ListState::npos) return std::nullopt;
    const ListElem& e = list.elems()[at];
    if (!e.value.is_link() || e.value.link_target() != child || !list.visible(e, peers_)) return std::nullopt;
    positions.push_back(list.visible_before(at, peers_));
  }
  std::sort(positions.begin(), positions.end());
  return positions;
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
