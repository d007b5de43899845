/*
 * Works out an import as a dry run over a read-only log and state. Each source's changes are
 * offered in turn: one is skipped when already known, parked under the first id it lacks, or
 * validated op by op and admitted to the plan. Admitting moves the peer's planned end forward,
 * which releases changes parked on its ids to be offered again. Checks see the log and state
 * overlaid with what has been admitted, plus the containers the change at hand has created so far,
 * so changes of one import can build on each other.
 */
#include "history/import_plan.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "history/oplog.hpp"
#include "state/doc_state.hpp"
#include "util/flat_map.hpp"

namespace crdt::detail {

namespace {

// What a container is known as while planning: from the state, or created
// by a change planned earlier (or earlier in the change being checked).
struct KnownContainer {
  ContainerKind kind = ContainerKind::Map;
  ContainerKey parent;
  // False for roots, whose `parent` is then left empty.
  bool has_parent = false;
  std::uint32_t depth = 0;
};

using Created = FlatMap<KnownContainer>;

// The unsigned cast keeps a negative counter from sign-extending over the peer bits. Peer 2,
// counter 5 gives 0x200000005.
std::uint64_t key_of(Id id) { return (std::uint64_t(id.peer) << 32) | static_cast<std::uint32_t>(id.counter); }

class Planner {
 public:
  Planner(std::span<const ChangeSource> sources, const OpLog& log, const DocState& state)
      : sources_(sources), log_(log), state_(state) {}

  Result<ImportPlan> run() {
    known_.resize(sources_.size());
    progress_.resize(sources_.size());
    for (std::size_t s = 0; s < sources_.size(); ++s) {
      known_[s].resize(sources_[s].batch->containers.size());
      progress_[s].assign(sources_[s].batch->store.change_count(), Progress::Unseen);
    }
    std::vector<ChangeRef> ready;
    for (std::uint32_t s = 0; s < sources_.size(); ++s) {
      for (std::uint32_t c = 0; c < progress_[s].size(); ++c) {
        ready.push_back(ChangeRef{s, c});
        // Admitting a change can release others, which are offered before the scan moves on. Each
        // is checked again from the start, since it may lack a further dependency.
        while (!ready.empty()) {
          const ChangeRef ref = ready.back();
          ready.pop_back();
          if (auto ok = offer(ref, ready); !ok) return ok.error();
        }
      }
    }
    for (std::uint32_t s = 0; s < sources_.size(); ++s) {
      for (std::uint32_t c = 0; c < progress_[s].size(); ++c) {
        // What still waits here needs an id that neither the log nor the plan holds.
        if (progress_[s][c] != Progress::Waiting) continue;
        plan_.pending.push_back(ChangeRef{s, c});
        plan_.fresh_pending += sources_[s].fresh ? 1 : 0;
      }
    }
    return std::move(plan_);
  }

 private:
  enum class Progress : std::uint8_t { Unseen, Waiting, Done };

  const ChangeStore& store_of(ChangeRef r) const { return sources_[r.source].batch->store; }
  const ChangeRec& change_of(ChangeRef r) const { return store_of(r).change(r.change); }

  // Planned changes count as if applied; a peer without any falls back to the log.
  Counter end(std::uint32_t peer) const { return peer < ends_.size() && ends_[peer] >= 0 ? ends_[peer] : log_.end(peer); }
  // Comparing with the end is enough because offer() admits a change only where its peer's known
  // history stops, leaving no gaps.
  bool known(Id id) const { return id.counter >= 0 && id.counter < end(id.peer); }

  Status offer(ChangeRef ref, std::vector<ChangeRef>& ready) {
    const ChangeRec& ch = change_of(ref);
    const bool fresh = sources_[ref.source].fresh;
    const Counter have = end(ch.peer);
    // Provisional: wait() sets it back to Waiting. Known and dropped changes keep Done and so stay
    // out of the pending list.
    progress_[ref.source][ref.change] = Progress::Done;
    // With the peer known up to 10 (exclusive), a change covering 4 to 9 is skipped, one covering
    // 8 to 11 is refused, one starting at 12 waits for id 11, and one starting at 10 goes on to
    // its dependencies.
    if (ch.end() <= have) return Ok{};  // already known
    if (ch.counter < have) return refuse(fresh, make_error(Errc::InconsistentHistory, "change overlaps one already known"));
    if (ch.counter > have) return wait(Id{ch.peer, ch.counter - 1}, ref);  // an earlier change of this peer is missing
    for (const Id& d : store_of(ref).deps(ch)) {
      if (!known(d)) return wait(d, ref);
    }
    // A change refused earlier may have left its creations here.
    local_.clear();
    if (auto ok = validate(ref); !ok) return refuse(fresh, ok.error());
    admit(ref);
    plan_.fresh_applied += fresh ? 1 : 0;
    wake(ch.peer, ready);
    return Ok{};
  }

  // A dropped change does not advance its peer's end, so changes building on it stay waiting
  // unless another source supplies the same ids.
  Status refuse(bool fresh, Error error) {
    if (fresh) return error;
    ++plan_.dropped;
    return Ok{};
  }

  // Registers for one missing id only; if more are missing, the next offer finds the next one and
  // parks the change again.
  Status wait(Id needed, ChangeRef ref) {
    progress_[ref.source][ref.change] = Progress::Waiting;
    waiters_[needed.peer].emplace(needed.counter, ref);
    return Ok{};
  }

  void wake(std::uint32_t peer, std::vector<ChangeRef>& ready) {
    auto it = waiters_.find(peer);
    if (it == waiters_.end()) return;
    auto& w = it->second;
    const Counter e = end(peer);
    // Waiters are ordered by needed counter, so the loop can stop at the first one out of reach:
    // with end 10, those needing 4 and 9 are released and one needing 10 stays.
    while (!w.empty() && w.begin()->first < e) {
      ready.push_back(w.begin()->second);
      w.erase(w.begin());
    }
  }

  // Must follow a successful validate(), since nothing done here is undone. Each change starts at
  // its peer's current end, so the lists in planned_ come out sorted, which find_op's binary
  // search relies on.
  void admit(ChangeRef ref) {
    const ChangeRec& ch = change_of(ref);
    if (ch.peer >= ends_.size()) {
      // -1 marks slots that the resize merely passes over; 0 would hide what the log holds for
      // those peers.
      ends_.resize(ch.peer + 1, -1);
      planned_.resize(ch.peer + 1);
    }
    ends_[ch.peer] = ch.end();
    planned_[ch.peer].push_back(ref);
    plan_.apply.push_back(ref);
    local_.for_each([&](std::uint64_t key, const KnownContainer& k) { created_.try_emplace(key, k); });
  }

  // Looks up container `index` of a source: in the state, among creations
  // of planned changes, or (with `local`) earlier in the change being checked.
  bool lookup(std::uint32_t source, std::uint32_t index, KnownContainer& out, bool local) {
    // Hits stay valid because the state does not change while planning and created_ only gains
    // entries. Misses are not cached, so a container created by a later change can still be found.
    auto& cached = known_[source][index];
    if (cached) {
      out = *cached;
      return true;
    }
    const ContainerKey& key = sources_[source].batch->containers[index];
    // Roots need no creating op, so they resolve without a search; their depth of 1 is what nested
    // depths build on.
    if (key.root) {
      out = KnownContainer{key.kind, {}, false, 1};
      cached = out;
      return true;
    }
    if (std::uint32_t s = state_.find(key); s != kNone) {
      const ContainerSlot& slot = state_.slot(s);
      out = KnownContainer{key.kind, state_.slot(slot.parent).key, true, slot.depth};
      cached = out;
      return true;
    }
    if (const KnownContainer* k = created_.find(key_of(key.creator))) {
      if (k->kind != key.kind) return false;
      out = *k;
      cached = out;
      return true;
    }
    // Not cached: the change being checked may yet be dropped.
    const KnownContainer* k = local ? local_.find(key_of(key.creator)) : nullptr;
    if (!k || k->kind != key.kind) return false;
    out = *k;
    return true;
  }

  // The op holding `id` and its container's identity: in the log, among
  // planned changes, or earlier in the change being checked (before `before`).
  bool find_op(Id id, ChangeRef current, Counter before, const OpRec*& op, ContainerKey& container) const {
    if (const OpRec* o = log_.find_op(id)) {
      op = o;
      container = state_.slot(o->container).key;
      return true;
    }
    auto check_in = [&](ChangeRef r) {
      const OpRec* o = store_of(r).find_op(change_of(r), id.counter);
      if (!o) return false;
      op = o;
      container = sources_[r.source].batch->containers[o->container];
      return true;
    };
    const ChangeRec& ch = change_of(current);
    // The change being checked is not in planned_ yet, hence this separate test. The bound at
    // `before` keeps an op from referring to itself or to a later op.
    if (ch.peer == id.peer && id.counter >= ch.counter && id.counter < before) return check_in(current);
    if (id.peer >= planned_.size()) return false;
    const auto& list = planned_[id.peer];
    auto pos = std::upper_bound(list.begin(), list.end(), id.counter,
                                [&](Counter c, ChangeRef r) { return c < change_of(r).counter; });
    // With planned changes starting at 10 and 14, counter 12 finds the one at 14 and steps back to
    // the one at 10.
    if (pos == list.begin()) return false;
    return check_in(*(pos - 1));
  }

  // Whether the ids [first, first + len) are elements inserted into `list`.
  bool are_elements(Id first, Counter len, const ContainerKey& list, ChangeRef current, Counter before) const {
    std::int64_t c = first.counter;
    // Computed in 64 bits so that a span near the top of the counter range cannot overflow.
    const std::int64_t stop = std::int64_t(first.counter) + len;
    while (c < stop) {
      const OpRec* op = nullptr;
      ContainerKey where;
      if (!find_op(Id{first.peer, static_cast<Counter>(c)}, current, before, op, where)) return false;
      if (op->kind != OpKind::ListInsert || !(where == list)) return false;
      // Continues after the whole op instead of id by id: for ids 5 to 10, an op covering 3 to 7
      // moves c to 8, and one covering 8 to 11 ends the loop.
      c = std::int64_t(op->counter) + op->len();
    }
    return true;
  }

  // Value i has the id first + i, the one by which later ops name a container it creates. `depth`
  // is that of `target`, so a container already at the limit can exist but cannot hold new ones.
  Status check_values(std::span<const Val> values, Counter first, ChangeRef ref, const ContainerKey& target,
                      std::uint32_t depth) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Val& v = values[i];
      if (v.is_new_container()) {
        if (depth >= kMaxNestingDepth) return make_error(Errc::LimitExceeded, "containers nested too deep");
        local_[key_of(Id{change_of(ref).peer, first + static_cast<Counter>(i)})] =
            KnownContainer{v.container_kind(), target, true, depth + 1};
      } else if (v.is_link()) {
        // A link cannot move a container: it has to name a non-root whose recorded parent is
        // already `target`.
        const ContainerKey& linked = sources_[ref.source].batch->containers[v.link_target()];
        KnownContainer k;
        if (linked.root || !lookup(ref.source, v.link_target(), k, true) || !k.has_parent || !(k.parent == target)) {
          return make_error(Errc::InconsistentHistory, "link to a container of another parent");
        }
      }
    }
    return Ok{};
  }

  // Ops are checked in order because each may use what earlier ones made: a change creating a list
  // at counter 7 can insert into it at 8, found through local_. Failing leaves the plan untouched.
  Status validate(ChangeRef ref) {
    const ChangeStore& store = store_of(ref);
    const auto& containers = sources_[ref.source].batch->containers;
    auto bad = [](const char* what) { return make_error(Errc::InconsistentHistory, what); };
    for (const OpRec& op : store.ops(change_of(ref))) {
      const ContainerKey& target = containers[op.container];
      KnownContainer k;
      if (!lookup(ref.source, op.container, k, true)) return bad("operation on an unknown container");
      const bool map_op = op.kind == OpKind::MapSet || op.kind == OpKind::MapErase;
      const bool list_op = op.kind == OpKind::ListInsert || op.kind == OpKind::ListErase;
      if ((map_op && k.kind != ContainerKind::Map) || (list_op && k.kind != ContainerKind::List)) {
        return bad("operation does not fit its container's kind");
      }
      if ((op.kind == OpKind::RootCreate || op.kind == OpKind::RootDelete) && !target.root) {
        return bad("root operation on a child container");
      }
      if (op.kind == OpKind::MapSet) {
        const Val v = store.map_value(op);
        if (auto s = check_values({&v, 1}, op.counter, ref, target, k.depth); !s) return s;
      }
      if (op.kind == OpKind::ListInsert) {
        if (auto s = check_values(store.insert_values(op), op.counter, ref, target, k.depth); !s) return s;
        const Id origin = store.insert_origin(op);
        if (!origin.is_none() && !are_elements(origin, 1, target, ref, op.counter)) {
          return bad("insertion after an unknown element");
        }
      }
      // Only the inserting op is looked up, so elements that were already erased still pass.
      if (op.kind == OpKind::ListErase) {
        for (const IdSpan& s : store.erase_spans(op)) {
          if (!are_elements(Id{s.peer, s.counter}, s.len, target, ref, op.counter)) return bad("deletion of an unknown element");
        }
      }
    }
    return Ok{};
  }

  std::span<const ChangeSource> sources_;
  const OpLog& log_;
  const DocState& state_;
  ImportPlan plan_;
  std::vector<std::vector<Progress>> progress_;
  // Per source, its containers once found (creations that may still be dropped are not kept).
  std::vector<std::vector<std::optional<KnownContainer>>> known_;
  std::vector<Counter> ends_;                       // per peer slot, once changes of it are planned (-1: see the log)
  std::vector<std::vector<ChangeRef>> planned_;     // per peer slot, by counter
  Created created_;                                 // containers created by planned changes
  Created local_;                                   // ... by the change being checked
  // Keyed by peer, then by the counter needed; several changes may wait for the same id.
  std::unordered_map<std::uint32_t, std::multimap<Counter, ChangeRef>> waiters_;
};

}  // namespace

// A planner serves one call, as run() moves its plan out.
Result<ImportPlan> plan_import(std::span<const ChangeSource> sources, const OpLog& log, const DocState& state) {
  return Planner(sources, log, state).run();
}

}  // namespace crdt::detail
