// Import: decode, plan (nothing changes until the whole blob proved
// consistent), then apply the plan, which cannot fail.
#include "doc_impl.hpp"
#include "history/import_plan.hpp"

namespace crdt::detail {


Result<ImportStatus> DocImpl::import(std::span<const std::uint8_t> bytes) {
  commit({});
  auto blob = decode_blob(bytes, peers_, keys_);
  if (!blob) return blob.error();

  // The held-back changes are handed to the planner; keep a copy so that a
  // failed import leaves them as they were.
  std::vector<RemoteChange> held = pending_;
  auto plan = plan_import(std::move(blob->changes), std::move(held), oplog_, state_);
  if (!plan) return plan.error();

  for (RemoteChange& rc : plan->apply) {
    // Containers are resolved op by op: a change may create a container and
    // write into it.
    const auto& containers = *rc.containers;
    auto slot_of = [&](std::uint32_t index) {
      const ContainerKey& key = containers[index];
      return key.root ? state_.ensure_root(key.kind, key.name) : state_.find(key);
    };
    auto change = std::make_unique<Change>(std::move(rc.change));
    const PeerId peer = peers_.id(change->peer);
    for (Op& op : change->ops) {
      op.container = slot_of(op.container);
      for (Val& v : op.values) {
        if (auto* link = std::get_if<ContainerLink>(&v)) link->slot = slot_of(link->slot);
      }
      state_.apply(op, Id{change->peer, op.counter}, Stamp{change->lamport_of(op.counter), peer});
    }
    oplog_.append(std::move(change));
  }
  pending_ = std::move(plan->pending);

  ImportStatus status;
  status.applied_changes = plan->fresh_applied;
  status.pending_changes = plan->fresh_pending;
  if (!plan->apply.empty()) changes_.emit(ChangeEvent{EventSource::Import, {}});
  return status;
}

}  // namespace crdt::detail
