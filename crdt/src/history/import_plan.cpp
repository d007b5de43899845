#include "history/import_plan.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "history/oplog.hpp"
#include "state/doc_state.hpp"

namespace crdt::detail {

namespace {

struct Candidate {
  RemoteChange rc;
  bool fresh;
};

// What a container is known as while planning: from the state, or created
// by a change planned earlier.
struct KnownContainer {
  ContainerKind kind;
  ContainerKey parent;
  bool has_parent;
  std::uint32_t depth;
};

class Planner {
 public:
  Planner(const OpLog& log, const DocState& state) : log_(log), state_(state) {}

  Result<ImportPlan> run(std::vector<RemoteChange> fresh, std::vector<RemoteChange> held) {
    std::vector<Candidate> all;
    all.reserve(fresh.size() + held.size());
    for (auto& rc : fresh) all.push_back(Candidate{std::move(rc), true});
    for (auto& rc : held) all.push_back(Candidate{std::move(rc), false});

    // Per peer, by counter; the first of two equal changes wins.
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> queues;
    for (std::size_t i = 0; i < all.size(); ++i) queues[all[i].rc.change.peer].push_back(i);
    std::vector<std::uint32_t> work;
    for (auto& [peer, q] : queues) {
      std::stable_sort(q.begin(), q.end(),
                       [&](std::size_t a, std::size_t b) { return all[a].rc.change.counter > all[b].rc.change.counter; });
      work.push_back(peer);  // queues are consumed from the back
    }
    std::sort(work.begin(), work.end());

    std::vector<bool> done(all.size(), false);
    std::vector<std::size_t> order;
    ImportPlan plan;
    while (!work.empty()) {
      std::uint32_t peer = work.back();
      work.pop_back();
      auto& q = queues[peer];
      while (!q.empty()) {
        Candidate& c = all[q.back()];
        const Change& ch = c.rc.change;
        const Counter known = end(peer);
        if (ch.end() <= known) {  // already known
          done[q.back()] = true;
          q.pop_back();
          continue;
        }
        if (ch.counter < known || ch.counter > known) {
          if (ch.counter > known) break;  // an earlier change of this peer is missing
          if (c.fresh) return make_error(Errc::InconsistentHistory, "change overlaps one already known");
          ++plan.dropped;
          done[q.back()] = true;
          q.pop_back();
          continue;
        }
        if (const Id* missing = first_missing_dep(ch)) {
          waiters_[missing->peer].emplace(missing->counter, peer);
          break;
        }
        std::unordered_map<std::uint64_t, KnownContainer> created;
        if (auto ok = validate(c.rc, created); !ok) {
          if (c.fresh) return ok.error();
          ++plan.dropped;
          done[q.back()] = true;
          q.pop_back();
          continue;
        }
        admit(c.rc, created);
        plan.fresh_applied += c.fresh ? 1 : 0;
        order.push_back(q.back());
        done[q.back()] = true;
        q.pop_back();
        wake(peer, work);
      }
    }
    // Moved only now: planned changes were looked up in place.
    for (std::size_t i : order) plan.apply.push_back(std::move(all[i].rc));
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (done[i]) continue;
      plan.fresh_pending += all[i].fresh ? 1 : 0;
      plan.pending.push_back(std::move(all[i].rc));
    }
    return plan;
  }

 private:
  Counter end(std::uint32_t peer) const {
    auto it = ends_.find(peer);
    return it != ends_.end() ? it->second : log_.end(peer);
  }
  bool known(Id id) const { return id.counter >= 0 && id.counter < end(id.peer); }

  const Id* first_missing_dep(const Change& ch) const {
    for (const Id& d : ch.deps) {
      if (!known(d)) return &d;
    }
    return nullptr;
  }

  void wake(std::uint32_t peer, std::vector<std::uint32_t>& work) {
    auto it = waiters_.find(peer);
    if (it == waiters_.end()) return;
    auto& w = it->second;
    const Counter e = end(peer);
    while (!w.empty() && w.begin()->first < e) {
      work.push_back(w.begin()->second);
      w.erase(w.begin());
    }
  }

  void admit(const RemoteChange& rc, std::unordered_map<std::uint64_t, KnownContainer>& created) {
    const Change& ch = rc.change;
    ends_[ch.peer] = ch.end();
    planned_[ch.peer].push_back(&rc);
    created_.merge(created);
  }

  static std::uint64_t key_of(Id id) { return (std::uint64_t(id.peer) << 32) | static_cast<std::uint32_t>(id.counter); }

  // Looks a container up in the state or among planned creations (of
  // earlier changes, or of earlier ops of the change being checked).
  bool lookup(const ContainerKey& key, KnownContainer& out,
              const std::unordered_map<std::uint64_t, KnownContainer>* local = nullptr) const {
    if (key.root) {
      out = KnownContainer{key.kind, {}, false, 1};
      return true;
    }
    std::uint32_t s = state_.find(key);
    if (s != kNone) {
      const ContainerSlot& slot = state_.slot(s);
      out = KnownContainer{key.kind, state_.slot(slot.parent).key, true, slot.depth};
      return true;
    }
    auto it = created_.find(key_of(key.creator));
    if (it == created_.end() && local) {
      it = local->find(key_of(key.creator));
      if (it == local->end()) return false;
    } else if (it == created_.end()) {
      return false;
    }
    if (it->second.kind != key.kind) return false;
    out = it->second;
    return true;
  }

  // The op (and its container) holding `id`: in the log, among planned
  // changes, or earlier in the change being checked.
  bool find_op(Id id, const RemoteChange& current, Counter before, const Op*& op, ContainerKey& container) const {
    if (const Op* o = log_.find_op(id)) {
      op = o;
      container = state_.slot(o->container).key;
      return true;
    }
    auto check_in = [&](const RemoteChange& rc) {
      const Op* o = find_op_in_change(rc.change, id.counter);
      if (!o) return false;
      op = o;
      container = (*rc.containers)[o->container];
      return true;
    };
    if (current.change.peer == id.peer && id.counter >= current.change.counter && id.counter < before) {
      return check_in(current);
    }
    auto it = planned_.find(id.peer);
    if (it == planned_.end()) return false;
    const auto& list = it->second;
    auto pos = std::upper_bound(list.begin(), list.end(), id.counter,
                                [](Counter c, const RemoteChange* rc) { return c < rc->change.counter; });
    if (pos == list.begin()) return false;
    return check_in(**(pos - 1));
  }

  // Whether the ids [first, first + len) are elements inserted into `list`.
  bool are_elements(Id first, Counter len, const ContainerKey& list, const RemoteChange& current, Counter before) const {
    std::int64_t c = first.counter;
    const std::int64_t stop = std::int64_t(first.counter) + len;
    while (c < stop) {
      const Op* op = nullptr;
      ContainerKey where;
      if (!find_op(Id{first.peer, static_cast<Counter>(c)}, current, before, op, where)) return false;
      if (op->kind != OpKind::ListInsert || !(where == list)) return false;
      c = std::int64_t(op->counter) + op->len();
    }
    return true;
  }

  Status check_values(const Op& op, const RemoteChange& rc, const ContainerKey& target, std::uint32_t depth,
                      std::unordered_map<std::uint64_t, KnownContainer>& created) const {
    for (std::size_t i = 0; i < op.values.size(); ++i) {
      const Val& v = op.values[i];
      if (auto* nc = std::get_if<NewContainer>(&v)) {
        if (depth >= kMaxNestingDepth) return make_error(Errc::LimitExceeded, "containers nested too deep");
        created[key_of(Id{rc.change.peer, op.counter + static_cast<Counter>(i)})] =
            KnownContainer{nc->kind, target, true, depth + 1};
      }
      if (auto* link = std::get_if<ContainerLink>(&v)) {
        const ContainerKey& linked = (*rc.containers)[link->slot];
        KnownContainer k;
        if (linked.root || !lookup(linked, k, &created) || !k.has_parent || !(k.parent == target)) {
          return make_error(Errc::InconsistentHistory, "link to a container of another parent");
        }
      }
    }
    return Ok{};
  }

  Status validate(const RemoteChange& rc, std::unordered_map<std::uint64_t, KnownContainer>& created) const {
    const Change& ch = rc.change;
    auto bad = [](const char* what) { return make_error(Errc::InconsistentHistory, what); };
    for (const Op& op : ch.ops) {
      const ContainerKey& target = (*rc.containers)[op.container];
      KnownContainer k;
      if (!lookup(target, k, &created)) return bad("operation on an unknown container");
      const bool map_op = op.kind == OpKind::MapSet || op.kind == OpKind::MapErase;
      const bool list_op = op.kind == OpKind::ListInsert || op.kind == OpKind::ListErase;
      if ((map_op && k.kind != ContainerKind::Map) || (list_op && k.kind != ContainerKind::List)) {
        return bad("operation does not fit its container's kind");
      }
      if ((op.kind == OpKind::RootCreate || op.kind == OpKind::RootDelete) && !target.root) {
        return bad("root operation on a child container");
      }
      if (auto s = check_values(op, rc, target, k.depth, created); !s) return s;
      if (op.kind == OpKind::ListInsert && !op.origin.is_none() &&
          !are_elements(op.origin, 1, target, rc, op.counter)) {
        return bad("insertion after an unknown element");
      }
      if (op.kind == OpKind::ListErase) {
        for (const IdSpan& s : op.spans) {
          if (!are_elements(Id{s.peer, s.counter}, s.len, target, rc, op.counter)) return bad("deletion of an unknown element");
        }
      }
    }
    return Ok{};
  }

  const OpLog& log_;
  const DocState& state_;
  std::unordered_map<std::uint32_t, Counter> ends_;
  std::unordered_map<std::uint32_t, std::vector<const RemoteChange*>> planned_;
  std::unordered_map<std::uint64_t, KnownContainer> created_;
  std::unordered_map<std::uint32_t, std::multimap<Counter, std::uint32_t>> waiters_;
};

}  // namespace

Result<ImportPlan> plan_import(std::vector<RemoteChange> fresh, std::vector<RemoteChange> held, const OpLog& log,
                               const DocState& state) {
  return Planner(log, state).run(std::move(fresh), std::move(held));
}

}  // namespace crdt::detail
