// Undo steps hold the ids of what local commits did (UndoRecord). Undoing a
// step reverts each record against the document as it is now: a map key
// goes back only if the step's own write still holds it, inserted elements
// are deleted only if still there, deleted elements come back after their
// tombstones. What others changed meanwhile stays.
#include "crdt/undo_manager.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "doc_impl.hpp"

namespace crdt {

using detail::DocImpl;
using detail::Id;
using detail::UndoRecord;
using detail::Val;

// Commits of the document arrive at on_commit, which files their records as steps. pop_and_revert
// takes a step off one stack, and the commit it makes comes back through on_commit to land on the
// other, so a redo is simply the undo of an undo.
struct UndoManager::State {
  struct Step {
    std::vector<UndoRecord> records;
    std::int64_t last_ms = 0;
    std::any meta;
  };

  DocImpl& doc;
  UndoOptions options;
  std::deque<Step> undo_stack;
  std::deque<Step> redo_stack;
  // While a step is being reverted, its commit goes to this stack.
  std::optional<UndoStack> reverting_into;
  std::function<std::any(UndoStack)> on_push;
  std::function<void(UndoStack, const std::any&)> on_pop;
  Subscription capture;
  // A write or element that reverting made stands for the one it restored,
  // so that older steps still recognise their own work after an undo or redo.
  std::unordered_map<std::uint64_t, Id> stands_for;

  // Peer slot in the high half, counter in the low: peer 2, counter 5 gives 0x200000005. The cast
  // to 32 bits keeps sign bits out of the peer half.
  static std::uint64_t id_key(Id id) { return (std::uint64_t(id.peer) << 32) | static_cast<std::uint32_t>(id.counter); }
  // Follows the links back to the id that was there first; an id without a link is its own answer.
  // The hop limit keeps the walk finite whatever the links look like.
  Id canonical(Id id) const {
    for (int hops = 0; hops < 1000; ++hops) {
      auto it = stands_for.find(id_key(id));
      if (it == stands_for.end()) return id;
      id = it->second;
    }
    return id;
  }

  State(DocImpl& d, UndoOptions o) : doc(d), options(std::move(o)) {
    if (!options.clock) {
      options.clock = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
      };
    }
  }

  bool excluded(std::string_view origin) const {
    // A prefix matches the start of the origin only, and an empty prefix would exclude every
    // origin.
    return std::any_of(options.excluded_origin_prefixes.begin(), options.excluded_origin_prefixes.end(),
                       [&](const std::string& p) { return origin.substr(0, p.size()) == p; });
  }

  void push(std::deque<Step>& stack, UndoStack kind, std::vector<UndoRecord> records) {
    Step step;
    step.records = std::move(records);
    step.last_ms = options.clock();
    // Called before the step is on the stack, so a callback that reads the counts does not see it
    // yet.
    if (on_push) step.meta = on_push(kind);
    stack.push_back(std::move(step));
    while (stack.size() > options.max_steps) stack.pop_front();
  }

  void on_commit(std::string_view origin, const std::vector<UndoRecord>& records) {
    if (records.empty()) return;
    // Comes before the other checks: a commit made by reverting must become a step of its own,
    // without clearing the redo stack, merging or being excluded by its origin.
    if (reverting_into) {
      push(*reverting_into == UndoStack::Undo ? undo_stack : redo_stack, *reverting_into, records);
      return;
    }
    if (excluded(origin) || options.max_steps == 0) return;
    // A new edit ends the redo history, also when it is merged into the step on top.
    redo_stack.clear();
    const std::int64_t now = options.clock();
    // The interval runs from the latest merged commit, not the first: with 1000 ms, commits at 0,
    // 800 and 1600 form one step. A merge does not call on_push, so the step keeps its first meta.
    if (!undo_stack.empty() && now - undo_stack.back().last_ms < options.merge_interval_ms) {
      Step& top = undo_stack.back();
      top.records.insert(top.records.end(), records.begin(), records.end());
      top.last_ms = now;
      return;
    }
    push(undo_stack, UndoStack::Undo, records);
  }

  // The value a write left in a map entry, as a value to write again.
  std::optional<Val> value_of_write(Id write) const {
    // A write that created a container cannot simply be repeated, as that would ask for a new one.
    // The container is looked up by the id of the write that made it, and a link to it is returned
    // instead.
    std::optional<Val> v = doc.written_value(write);
    if (!v || !v->is_new_container()) return v;
    std::uint32_t slot = doc.state().find(detail::ContainerKey{v->container_kind(), false, 0, write});
    if (slot == detail::kNone) return std::nullopt;
    return Val::link(slot);
  }

  void revert(const UndoRecord& r) {
    // Fetched again after each write: a write may grow the state's pools.
    const detail::DocState& state = doc.state();
    switch (r.kind) {
      case UndoRecord::Kind::MapWrite: {
        const detail::MapEntry* e = state.map(r.container)->find(r.key);
        // Both sides are reduced to their first id, because the holding write may be one that an
        // earlier undo or redo made.
        if (!e || !(canonical(e->winner_id) == canonical(r.op))) return;  // overwritten since: keep it
        std::optional<Val> before = r.prev_visible ? value_of_write(r.prev) : std::nullopt;
        if (before) {
          (void)doc.map_set_key(r.container, r.key, std::move(*before));
        } else {
          (void)doc.map_erase_key(r.container, r.key);
        }
        // Say w1 and then w2 wrote the key in two steps. Undoing the second writes w3, which is
        // noted as standing for w1; undoing the first then finds w3 holding the key and still
        // recognises it as its own.
        if (const detail::MapEntry* now = state.map(r.container)->find(r.key); now && !r.prev.is_none()) {
          stands_for[id_key(now->winner_id)] = canonical(r.prev);
        }
        return;
      }
      case UndoRecord::Kind::ListInserted: {
        std::unordered_set<std::uint64_t> targets;
        // The ids of an inserted run are consecutive, so op and count are enough to list them.
        for (Counter i = 0; i < r.count; ++i) targets.insert(id_key(canonical(Id{r.op.peer, r.op.counter + i})));
        std::vector<Id> still;
        const detail::ListState& list = *state.list(r.container);
        // Walks the whole list, since an element restored by an earlier undo has a new id and
        // matches only by its first one. The ids are gathered before anything is erased.
        for (const auto& e : list.elems()) {
          if (list.visible(e, doc.peers()) && targets.count(id_key(canonical(e.id)))) still.push_back(e.id);
        }
        (void)doc.list_erase_ids(r.container, still);
        return;
      }
      case UndoRecord::Kind::ListErased: {
        if (r.elems.empty()) return;
        std::vector<Val> values;
        std::vector<Id> restored;
        for (const Id& id : r.elems) {
          const detail::ListState& list = *state.list(r.container);
          std::size_t p = list.position_of(id);
          // An element that is not found is left out of both vectors, which must stay in step for
          // the pairing below.
          if (p == detail::ListState::npos) continue;
          values.push_back(list.elems()[p].value);
          restored.push_back(id);
        }
        Id first;
        if (values.empty() || !doc.list_insert_after(r.container, r.elems.front(), std::move(values), &first).ok()) return;
        // The values go in as one insertion with consecutive ids: if the first counter is 40, the
        // third value has 42 and stands for the third restored element.
        for (std::size_t i = 0; i < restored.size(); ++i) {
          stands_for[id_key(Id{first.peer, first.counter + static_cast<Counter>(i)})] = canonical(restored[i]);
        }
        return;
      }
    }
  }

  bool pop_and_revert(std::deque<Step>& from, UndoStack kind, UndoStack into) {
    // Closes open edits first, so that they become their own step instead of mixing with the
    // reverting commit. An undo then takes them back first, while for a redo they have cleared the
    // stack.
    doc.commit({});
    // A step whose work others have replaced entirely may change nothing. It is dropped and the
    // next one is tried, so that one call has an effect if any step still can.
    while (!from.empty()) {
      Step step = std::move(from.back());
      from.pop_back();
      if (on_pop) on_pop(kind, step.meta);
      reverting_into = into;
      // Last record first: if a step set a key twice, the second write holds it, and the first can
      // be reverted only after the second has been.
      for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) revert(*it);
      // Has to be read before the commit, which takes up the pending operations.
      const bool changed = doc.has_uncommitted();
      doc.commit(kind == UndoStack::Undo ? "undo" : "redo");
      reverting_into.reset();
      if (changed) return true;
    }
    return false;
  }
};

UndoManager::UndoManager(Document& doc, UndoOptions options)
    : state_(std::make_unique<State>(doc.impl(), std::move(options))) {
  // The listener keeps the address of the heap-allocated State, which does not depend on where the
  // UndoManager itself lives.
  State* s = state_.get();
  state_->capture = doc.impl().capture_listeners().add(
      [s](std::string_view origin, const std::vector<UndoRecord>& records) { s->on_commit(origin, records); });
}

UndoManager::~UndoManager() = default;

bool UndoManager::undo() { return state_->pop_and_revert(state_->undo_stack, UndoStack::Undo, UndoStack::Redo); }
bool UndoManager::redo() { return state_->pop_and_revert(state_->redo_stack, UndoStack::Redo, UndoStack::Undo); }
bool UndoManager::can_undo() const { return !state_->undo_stack.empty(); }
bool UndoManager::can_redo() const { return !state_->redo_stack.empty(); }
std::size_t UndoManager::undo_count() const { return state_->undo_stack.size(); }
std::size_t UndoManager::redo_count() const { return state_->redo_stack.size(); }

// Drops the steps without calling on_pop for them.
void UndoManager::clear() {
  state_->undo_stack.clear();
  state_->redo_stack.clear();
}

void UndoManager::set_on_push(std::function<std::any(UndoStack)> on_push) { state_->on_push = std::move(on_push); }
void UndoManager::set_on_pop(std::function<void(UndoStack, const std::any&)> on_pop) {
  state_->on_pop = std::move(on_pop);
}

}  // namespace crdt
