/*
 * Decides what a peer needs in order to catch up with the core's replicas, and cuts the core's own
 * changes into incremental updates. Everything works on the CrdtSyncState passed in, where each
 * document kind has its own peer map and export cursor. A peer's version vector enters through
 * plan_peer_reconcile, which compares it with the document and returns a plan for the caller to
 * carry out; nothing is sent from here. The export cursors should be set by
 * init_crdt_sync_export_cursors first, because an export that finds no cursor only sets it and
 * returns nothing.
 */
#include "state/document/sync_state.hpp"

#include <fmt/format.h>

#include "state/document/log_targets.hpp"

namespace document_state {

namespace {

// The order is the core's vector compared with the peer's, so Greater means that the core is
// ahead. Swapping the operands at the call would swap local_ahead and remote_ahead.
void count_comparison(CrdtSyncMetrics& metrics, crdt::VersionOrder order) {
  metrics.vv_checks += 1;
  switch (order) {
    case crdt::VersionOrder::Equal:
      metrics.equal += 1;
      break;
    case crdt::VersionOrder::Greater:
      metrics.local_ahead += 1;
      break;
    case crdt::VersionOrder::Less:
      metrics.remote_ahead += 1;
      break;
    case crdt::VersionOrder::Concurrent:
      metrics.concurrent += 1;
      break;
  }
}

ReconcilePlan snapshot_plan(crdt_state::CrdtDocType& doc) {
  auto snapshot = doc.export_snapshot();
  // The plan keeps the kind Snapshot even without bytes, so a caller has to test bytes before
  // using them.
  if (!snapshot) return {ReconcilePlan::Kind::Snapshot, std::nullopt};
  return {ReconcilePlan::Kind::Snapshot, std::move(*snapshot)};
}

// One of the at most six incremental repairs: what the peer lacks, or the
// core's version vector when the peer is the one ahead.
ReconcilePlan incremental_repair(PeerSyncState& peer, CrdtDocKind kind, crdt_state::CrdtDocType& doc,
                                 crdt::VersionOrder order, const crdt::VersionVector& remote) {
  // The peer already has all that the core has, so there is no update to export and the version
  // alone goes out.
  if (order == crdt::VersionOrder::Less) return {ReconcilePlan::Kind::VersionOnly, std::nullopt};
  auto repair = doc.export_updates(remote);
  if (!repair) {
    sync_log().warn("CRDT repair export failed for {}: {}", crdt_state::debug_name(kind), repair.error().message());
    // Marking the escalation here keeps plan_peer_reconcile from planning another snapshot once
    // the incremental attempts are used up.
    peer.snapshot_escalated = true;
    return snapshot_plan(doc);
  }
  // An empty repair falls to the default branch, 8,388,608 bytes still travel as an update, and
  // one byte more turns the repair into a snapshot.
  switch (repair_kind_for_size(repair->size())) {
    case ReconcilePlan::Kind::Update:
      return {ReconcilePlan::Kind::Update, std::move(*repair)};
    case ReconcilePlan::Kind::Snapshot:
      peer.snapshot_escalated = true;
      return snapshot_plan(doc);
    default:
      return {ReconcilePlan::Kind::VersionOnly, std::nullopt};
  }
}

crdt::Counter own_counter(crdt_state::CrdtDocType& doc) { return doc.oplog_vv().get(doc.peer_id()); }

}  // namespace

std::string CrdtSyncMetrics::log_line() const {
  return fmt::format(
      "CRDT sync metrics: incremental_updates={} incremental_bytes={} vv_checks={} equal={} local_ahead={} "
      "remote_ahead={} concurrent={} repair_requests={} repair_responses={} snapshot_fallbacks={} "
      "pending_imports={} import_errors={} invalid_vvs={}",
      incremental_updates, incremental_bytes, vv_checks, equal, local_ahead, remote_ahead, concurrent,
      repair_requests, repair_responses, snapshot_fallbacks, pending_imports, import_errors, invalid_vvs);
}

std::string window_peer_key(const std::string& label) { return "window:" + label; }
std::string external_peer_key(const std::string& peer) { return "external:" + peer; }

bool accept_window_generation(CrdtSyncState& sync, const std::string& label, CrdtDocKind kind,
                              std::uint64_t generation) {
  // A window not seen before gets an entry with generation 0, so its first message passes whatever
  // its generation. An equal generation passes too; after 5, another 5 is accepted and 4 is
  // refused.
  PeerSyncState& peer = sync.peers(kind)[window_peer_key(label)];
  if (generation < peer.generation) return false;
  peer.generation = generation;
  return true;
}

void record_window_vv(CrdtSyncState& sync, const std::string& label, CrdtDocKind kind,
                      std::span<const std::uint8_t> vv_bytes) {
  // Decoding comes before the map is touched, so malformed bytes neither replace the last good
  // vector nor create an entry.
  auto vv = crdt::VersionVector::decode(vv_bytes);
  if (!vv) {
    sync.metrics.invalid_vvs += 1;
    sync_log().warn("Ignoring malformed window VV for {}", crdt_state::debug_name(kind));
    return;
  }
  sync.peers(kind)[window_peer_key(label)].last_vv = std::move(*vv);
}

ReconcilePlan::Kind repair_kind_for_size(std::size_t size) {
  if (size == 0) return ReconcilePlan::Kind::VersionOnly;
  if (size <= kMaxRepairUpdateBytes) return ReconcilePlan::Kind::Update;
  return ReconcilePlan::Kind::Snapshot;
}

ReconcilePlan plan_peer_reconcile(CrdtSyncState& sync, const std::string& peer_key, CrdtDocKind kind,
                                  crdt_state::CrdtDocType& doc, std::span<const std::uint8_t> vv_bytes,
                                  Clock::time_point now) {
  auto remote = crdt::VersionVector::decode(vv_bytes);
  if (!remote) {
    sync.metrics.invalid_vvs += 1;
    sync_log().warn("Ignoring undecodable VV from peer for {}", crdt_state::debug_name(kind));
    return {ReconcilePlan::Kind::VersionOnly, std::nullopt};
  }
  const crdt::VersionOrder order = doc.state_vv().compare(*remote);
  count_comparison(sync.metrics, order);

  PeerSyncState& peer = sync.peers(kind)[peer_key];
  // Stored before the throttle below, so the newest vector is kept even when no repair is planned.
  peer.last_vv = *remote;
  if (order == crdt::VersionOrder::Equal) {
    // Agreement gives the peer a fresh set of attempts and allows a snapshot again. The time of
    // the last repair stays, so a new divergence still waits out the interval.
    peer.repair_attempts = 0;
    peer.snapshot_escalated = false;
    return {};
  }
  // A throttled call uses up no attempt. After a repair at 0 ms, a call at 100 ms plans nothing,
  // while one at 250 ms goes on.
  if (peer.last_repair_at && now - *peer.last_repair_at < kRepairInterval) return {};
  if (peer.repair_attempts < kMaxIncrementalRepairs) {
    // Counted before the outcome is known, so a version-only answer or a failed export also uses
    // an attempt. Calls one to six that pass the throttle end here; the seventh reaches the
    // snapshot below, and later ones get only the version until the peer is found equal.
    peer.repair_attempts += 1;
    peer.last_repair_at = now;
    return incremental_repair(peer, kind, doc, order, *remote);
  }
  if (peer.snapshot_escalated) return {ReconcilePlan::Kind::VersionOnly, std::nullopt};
  peer.snapshot_escalated = true;
  peer.last_repair_at = now;
  return snapshot_plan(doc);
}

void record_snapshot_fallback(CrdtSyncMetrics& metrics, const std::string& reason) {
  metrics.snapshot_fallbacks += 1;
  metrics.fallback_reasons[reason] += 1;
  sync_log().warn(
      "CRDT snapshot fallback: reason={} incremental_updates={} incremental_bytes={} repairs={} pending_imports={} "
      "import_errors={} invalid_vvs={}",
      reason, metrics.incremental_updates, metrics.incremental_bytes, metrics.repair_responses,
      metrics.pending_imports, metrics.import_errors, metrics.invalid_vvs);
}

void init_crdt_sync_export_cursors(CrdtSyncState& sync, crdt_state::CrdtDocType& show_doc,
                                   crdt_state::CrdtDocType& session_doc) {
  sync.show_export_cursor = own_counter(show_doc);
  sync.session_export_cursor = own_counter(session_doc);
}

util::Expected<std::optional<Bytes>, std::string> export_incremental_crdt_update(CrdtSyncState& sync,
                                                                                 CrdtDocKind kind,
                                                                                 crdt_state::CrdtDocType& doc) {
  std::optional<crdt::Counter>& cursor = sync.export_cursor(kind);
  const crdt::VersionVector oplog = doc.oplog_vv();
  const crdt::Counter now = oplog.get(doc.peer_id());
  // Without a starting point, the history so far is taken as already handed out, and exporting
  // begins with the next change.
  if (!cursor) {
    cursor = now;
    return std::optional<Bytes>{};
  }
  if (*cursor >= now) return std::optional<Bytes>{};
  // Starting from the full history and winding back only the core's own entry limits the export to
  // the core's own operations; those imported from other peers count as known. With the cursor at
  // 5 and the counter at 8, the update carries three operations.
  crdt::VersionVector from = oplog;
  from.set(doc.peer_id(), *cursor);  // a counter of 0 leaves the peer out
  auto update = doc.export_updates(from);
  if (!update) {
    return util::unexpected(fmt::format("Failed to export incremental {} update: {}", crdt_state::debug_name(kind),
                                        update.error().message()));
  }
  // Moved only after a successful export, so after a failure the next call covers the same
  // operations again.
  cursor = now;
  sync.metrics.incremental_updates += 1;
  sync.metrics.incremental_bytes += update->size();
  return std::optional<Bytes>(std::move(*update));
}

void remove_external_peer_sync_state(CrdtSyncState& sync, const std::string& peer) {
  const std::string key = external_peer_key(peer);
  sync.show_peers.erase(key);
  sync.session_peers.erase(key);
}

}  // namespace document_state
