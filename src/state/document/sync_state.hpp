#pragma once
// Synchronisation bookkeeping of one document: per window and collaboration
// peer the highest accepted generation, the last version vector and the
// repair throttle; the export cursors of the core's own changes; and the
// counters that the metrics log line reports. Plain data and functions, used
// only from inside the document actor.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crdt/version_vector.hpp"
#include "crdt_state/crdt_doc_kind.hpp"
#include "crdt_state/crdt_doc_type.hpp"
#include "util/expected.hpp"

namespace document_state {

using crdt_state::CrdtDocKind;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// A repair sent as an update is at most this large; a larger one goes as a
// snapshot.
inline constexpr std::size_t kMaxRepairUpdateBytes = 8'388'608;
// Repairs to one peer and kind are at least this far apart.
inline constexpr auto kRepairInterval = std::chrono::milliseconds(250);
// Incremental repairs before the next one is a snapshot.
inline constexpr std::uint32_t kMaxIncrementalRepairs = 6;

struct PeerSyncState {
  std::uint64_t generation = 0;  // windows only; collaboration peers keep 0
  std::optional<crdt::VersionVector> last_vv;
  std::optional<Clock::time_point> last_repair_at;
  std::uint32_t repair_attempts = 0;  // since the peer was last found equal
  bool snapshot_escalated = false;    // a snapshot planned since then
};

// Never reset while the document is open.
struct CrdtSyncMetrics {
  std::uint64_t incremental_updates = 0;
  std::uint64_t incremental_bytes = 0;
  std::uint64_t vv_checks = 0;
  std::uint64_t equal = 0;
  std::uint64_t local_ahead = 0;
  std::uint64_t remote_ahead = 0;
  std::uint64_t concurrent = 0;
  std::uint64_t repair_requests = 0;
  std::uint64_t repair_responses = 0;
  std::uint64_t snapshot_fallbacks = 0;
  std::uint64_t pending_imports = 0;
  std::uint64_t import_errors = 0;
  std::uint64_t invalid_vvs = 0;
  std::map<std::string, std::uint64_t> fallback_reasons;

  // "CRDT sync metrics: incremental_updates=… invalid_vvs=…"
  std::string log_line() const;
};

struct CrdtSyncState {
  std::optional<crdt::Counter> show_export_cursor;
  std::optional<crdt::Counter> session_export_cursor;
  std::map<std::string, PeerSyncState> show_peers;
  std::map<std::string, PeerSyncState> session_peers;
  CrdtSyncMetrics metrics;

  std::map<std::string, PeerSyncState>& peers(CrdtDocKind kind) {
    return kind == CrdtDocKind::Show ? show_peers : session_peers;
  }
  std::optional<crdt::Counter>& export_cursor(CrdtDocKind kind) {
    return kind == CrdtDocKind::Show ? show_export_cursor : session_export_cursor;
  }
};

std::string window_peer_key(const std::string& label);
std::string external_peer_key(const std::string& peer);

// True when the message may be processed: its generation is not below the
// highest one accepted from that window for that kind (which it becomes).
bool accept_window_generation(CrdtSyncState& sync, const std::string& label, CrdtDocKind kind,
                              std::uint64_t generation);

// Keeps the window's version vector; an undecodable one is counted and logged.
void record_window_vv(CrdtSyncState& sync, const std::string& label, CrdtDocKind kind,
                      std::span<const std::uint8_t> vv_bytes);

struct ReconcilePlan {
  enum class Kind { Nothing, Update, Snapshot, VersionOnly };
  Kind kind = Kind::Nothing;
  // Update: the repair bytes. Snapshot: the snapshot, or nothing when its
  // export failed.
  std::optional<Bytes> bytes;
};

// How a repair of `size` bytes travels (an empty one tells only the version).
ReconcilePlan::Kind repair_kind_for_size(std::size_t size);

// Compares the peer's version vector with the core's replica of `kind` and
// decides what to send; counts the comparison and throttles repairs.
ReconcilePlan plan_peer_reconcile(CrdtSyncState& sync, const std::string& peer_key, CrdtDocKind kind,
                                  crdt_state::CrdtDocType& doc, std::span<const std::uint8_t> vv_bytes,
                                  Clock::time_point now);

// Counts one fallback to a snapshot for `reason` and logs the counters.
void record_snapshot_fallback(CrdtSyncMetrics& metrics, const std::string& reason);

// Sets each cursor to the core's own counter in that document's history.
void init_crdt_sync_export_cursors(CrdtSyncState& sync, crdt_state::CrdtDocType& show_doc,
                                   crdt_state::CrdtDocType& session_doc);

// The core's own operations since the cursor, as update bytes; nothing when
// there are none. Moves the cursor on success.
util::Expected<std::optional<Bytes>, std::string> export_incremental_crdt_update(CrdtSyncState& sync,
                                                                                 CrdtDocKind kind,
                                                                                 crdt_state::CrdtDocType& doc);

// Forgets a collaboration peer that disconnected (both kinds).
void remove_external_peer_sync_state(CrdtSyncState& sync, const std::string& peer);

}  // namespace document_state
