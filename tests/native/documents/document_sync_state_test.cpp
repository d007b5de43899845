/*
 * Checks the rules that decide what a peer is sent to catch up, by calling the functions on a
 * plain sync state without an actor or windows. Peers are tracked in separate maps for show and
 * session, under keys starting with "window:" or "external:". Most reconcile tests make a core and
 * a replica from its snapshot, edit one or both, and check the planned answer and the counters.
 * Time is passed in as a value, so spacing is tested without waiting. The export tests cover the
 * other direction, where the core's own changes are sent out once.
 */
#include "state/document/sync_state.hpp"

#include <gtest/gtest.h>

namespace document_state {
namespace {

using crdt_state::CrdtDocType;
using crdt_state::SharedCrdtDoc;
using Json = nlohmann::ordered_json;
using Kind = ReconcilePlan::Kind;
using namespace std::chrono_literals;

SharedCrdtDoc new_doc(const char* text = R"({"cues": [], "settings": {"a": 1}})") {
  return *CrdtDocType::initialize_top_level_from_serializable(Json::parse(text));
}

// Goes through a snapshot, so the copy has the same history and version as the original but can
// then be edited independently.
SharedCrdtDoc replica_of(CrdtDocType& doc) { return *CrdtDocType::initialize_from_snapshot(*doc.export_snapshot()); }

// Writes the same key each time, so edits on two replicas are concurrent changes to one value.
void edit(CrdtDocType& doc, const std::string& value) {
  doc.with_document([&](crdt::Document& d) { (void)d.get_map("settings").set("a", value); });
  doc.commit();
}

Bytes vv_of(CrdtDocType& doc) { return doc.state_vv().encode(); }

TEST(WindowGeneration, AnOlderGenerationIsDroppedAndTheSameOneAccepted) {
  CrdtSyncState sync;
  EXPECT_TRUE(accept_window_generation(sync, "Document:1-Pdf", CrdtDocKind::Show, 3));
  // The refused 2 does not lower the stored generation, which is still 3 at the end.
  EXPECT_FALSE(accept_window_generation(sync, "Document:1-Pdf", CrdtDocKind::Show, 2));
  EXPECT_TRUE(accept_window_generation(sync, "Document:1-Pdf", CrdtDocKind::Show, 3));
  // Each window and each kind counts on its own.
  EXPECT_TRUE(accept_window_generation(sync, "Document:1-Pdf", CrdtDocKind::Session, 0));
  // Generation 1 is accepted although the Pdf window is already at 3, because this window has no
  // earlier generation of its own.
  EXPECT_TRUE(accept_window_generation(sync, "Document:1-Widgets", CrdtDocKind::Show, 1));
  EXPECT_EQ(sync.show_peers.at("window:Document:1-Pdf").generation, 3u);
}

TEST(WindowVersionVector, AMalformedOneIsCountedAndNotKept) {
  CrdtSyncState sync;
  const Bytes garbage = {0x05, 0xff};
  record_window_vv(sync, "Document:1-Pdf", CrdtDocKind::Show, garbage);
  EXPECT_EQ(sync.metrics.invalid_vvs, 1u);
  // `operator[]` creates an entry when there is none, so this holds whether or not the malformed
  // vector left one behind.
  EXPECT_FALSE(sync.show_peers["window:Document:1-Pdf"].last_vv.has_value());
  auto doc = new_doc();
  record_window_vv(sync, "Document:1-Pdf", CrdtDocKind::Show, vv_of(*doc));
  EXPECT_EQ(sync.show_peers["window:Document:1-Pdf"].last_vv, doc->state_vv());
}

TEST(RepairSize, UpToTheLimitIsAnUpdateAndBeyondItASnapshot) {
  // The limit is 8 * 1024 * 1024 = 8,388,608 bytes and is itself still allowed; one byte more
  // turns the repair into a snapshot. With nothing to send, only the version goes out.
  const struct {
    std::size_t size;
    Kind kind;
  } cases[] = {
      {0, Kind::VersionOnly},
      {1, Kind::Update},
      {8'388'608, Kind::Update},
      {8'388'609, Kind::Snapshot},
  };
  for (const auto& c : cases) EXPECT_EQ(repair_kind_for_size(c.size), c.kind) << c.size;
}

// The core and the page start out equal, and each test makes them differ as it needs. `page` is
// built from `core`, so it must be declared after it.
struct ReconcileTest : ::testing::Test {
  CrdtSyncState sync;
  SharedCrdtDoc core = new_doc();
  SharedCrdtDoc page = replica_of(*core);
  Clock::time_point now = Clock::time_point{} + 1h;

  // Moves the clock on before comparing, and the steps add up over a test. Only the peer's encoded
  // version is handed over, so the plan cannot depend on its content.
  ReconcilePlan compare(const SharedCrdtDoc& peer, std::chrono::milliseconds later = 0ms) {
    now += later;
    return plan_peer_reconcile(sync, "window:Document:1-Pdf", CrdtDocKind::Show, *core, vv_of(*peer), now);
  }
  // Uses the same key as `compare`, so it shows the state which that call left behind.
  PeerSyncState& entry() { return sync.show_peers["window:Document:1-Pdf"]; }
};

TEST_F(ReconcileTest, AnEqualPeerGetsNothing) {
  EXPECT_EQ(compare(page).kind, Kind::Nothing);
  EXPECT_EQ(sync.metrics.vv_checks, 1u);
  EXPECT_EQ(sync.metrics.equal, 1u);
  EXPECT_EQ(entry().last_vv, page->state_vv());
}

TEST_F(ReconcileTest, APeerBehindGetsTheUpdateItLacks) {
  edit(*core, "core");
  auto plan = compare(page);
  ASSERT_EQ(plan.kind, Kind::Update);
  ASSERT_TRUE(page->import(*plan.bytes));
  EXPECT_EQ(page->to_json(), core->to_json());
  // The counters are named from the core's side: local is the core, remote is the peer.
  EXPECT_EQ(sync.metrics.local_ahead, 1u);
}

TEST_F(ReconcileTest, APeerAheadGetsTheCoresVersionAndConcurrentOnesTheirMissingPart) {
  edit(*page, "page");
  EXPECT_EQ(compare(page).kind, Kind::VersionOnly);
  EXPECT_EQ(sync.metrics.remote_ahead, 1u);
  // Now each side has a change the other lacks, so neither version contains the other. The peer is
  // sent only the core's part.
  edit(*core, "core");
  auto plan = compare(page, 250ms);
  EXPECT_EQ(plan.kind, Kind::Update);
  EXPECT_EQ(sync.metrics.concurrent, 1u);
}

TEST_F(ReconcileTest, AnUndecodableVectorIsAnsweredWithTheCoresVersion) {
  const Bytes garbage = {0x80};
  auto plan = plan_peer_reconcile(sync, "external:Host", CrdtDocKind::Session, *core, garbage, now);
  EXPECT_EQ(plan.kind, Kind::VersionOnly);
  EXPECT_EQ(sync.metrics.invalid_vvs, 1u);
  // A vector that cannot be decoded is counted as invalid and never as a check, since nothing was
  // compared.
  EXPECT_EQ(sync.metrics.vv_checks, 0u);
}

TEST_F(ReconcileTest, RepairsToOnePeerAreAtLeast250msApart) {
  edit(*core, "core");
  EXPECT_EQ(compare(page).kind, Kind::Update);
  // The suppressed repair is not counted as an attempt and does not restart the wait: 249 ms + 1
  // ms = 250 ms after the first repair, the next one is allowed.
  EXPECT_EQ(compare(page, 249ms).kind, Kind::Nothing);
  EXPECT_EQ(entry().repair_attempts, 1u);
  EXPECT_EQ(compare(page, 1ms).kind, Kind::Update);
}

TEST_F(ReconcileTest, SixIncrementalRepairsThenOneSnapshotThenVersionOnlyUntilEqual) {
  edit(*core, "core");
  std::vector<Kind> kinds;
  // The page never imports what it is sent, so it stays behind for all nine rounds. Each round is
  // 250 ms after the last, so none is held back by the spacing.
  for (int i = 0; i < 9; ++i) kinds.push_back(compare(page, 250ms).kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Update, Kind::Update, Kind::Update, Kind::Update, Kind::Update,
                                      Kind::Update, Kind::Snapshot, Kind::VersionOnly, Kind::VersionOnly}));
  // Found equal once, the peer starts from the beginning again.
  EXPECT_EQ(compare(core, 250ms).kind, Kind::Nothing);
  // Equality clears both the attempt count and the snapshot mark; without that, the peer would
  // keep getting only versions when it next fell behind.
  EXPECT_EQ(entry().repair_attempts, 0u);
  EXPECT_FALSE(entry().snapshot_escalated);
  EXPECT_EQ(compare(page, 250ms).kind, Kind::Update);
}

TEST_F(ReconcileTest, ARepairBeyondTheLimitGoesAsASnapshotThatBringsThePeerUp) {
  core->with_document([](crdt::Document& d) {
    (void)d.get_map("settings").set("big", std::string(kMaxRepairUpdateBytes + 1024, 'x'));
  });
  core->commit();
  auto plan = compare(page);
  ASSERT_EQ(plan.kind, Kind::Snapshot);
  ASSERT_TRUE(plan.bytes.has_value());
  // Size alone escalates here, on the first comparison, without six incremental repairs before it.
  EXPECT_TRUE(entry().snapshot_escalated);
  // The snapshot is imported into the existing replica, which does not have to be rebuilt to catch
  // up.
  ASSERT_TRUE(page->import(*plan.bytes));
  EXPECT_EQ(page->state_vv(), core->state_vv());
}

TEST(SnapshotFallback, CountsEachReason) {
  CrdtSyncMetrics metrics;
  record_snapshot_fallback(metrics, "repair-escalation");
  record_snapshot_fallback(metrics, "repair-escalation");
  EXPECT_EQ(metrics.snapshot_fallbacks, 2u);
  EXPECT_EQ(metrics.fallback_reasons.at("repair-escalation"), 2u);
}

TEST(SyncMetrics, TheLogLineNamesEveryCounter) {
  CrdtSyncMetrics metrics;
  // The first and last counters get different values and the others stay 0, so a swap of the two
  // ends would show.
  metrics.incremental_updates = 1;
  metrics.invalid_vvs = 13;
  EXPECT_EQ(metrics.log_line(),
            "CRDT sync metrics: incremental_updates=1 incremental_bytes=0 vv_checks=0 equal=0 local_ahead=0 "
            "remote_ahead=0 concurrent=0 repair_requests=0 repair_responses=0 snapshot_fallbacks=0 "
            "pending_imports=0 import_errors=0 invalid_vvs=13");
}

TEST(ExportCursor, ExportsOnlyTheCoresOwnNewChangesOnce) {
  CrdtSyncState sync;
  auto show = new_doc();
  auto session = new_doc(R"({"root": {"timers": {}}})");
  auto page = replica_of(*show);
  // Places the cursors at the end of the current history, so the initial content is not exported
  // as a change.
  init_crdt_sync_export_cursors(sync, *show, *session);
  auto nothing = export_incremental_crdt_update(sync, CrdtDocKind::Show, *show);
  // Two levels: the outer value tells whether the export succeeded, the inner one whether there
  // was anything to send.
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(nothing->has_value());

  edit(*show, "osc");
  auto update = export_incremental_crdt_update(sync, CrdtDocKind::Show, *show);
  ASSERT_TRUE(update && update->has_value());
  ASSERT_TRUE(page->import(**update));
  EXPECT_EQ(page->to_json(), show->to_json());
  EXPECT_EQ(sync.metrics.incremental_updates, 1u);
  EXPECT_EQ(sync.metrics.incremental_bytes, (*update)->size());

  // The previous export moved the cursor past the edit, so the same change does not go out twice.
  auto again = export_incremental_crdt_update(sync, CrdtDocKind::Show, *show);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->has_value());
}

TEST(ExportCursor, AnUnsetCursorIsSetWithoutAnUpdate) {
  CrdtSyncState sync;
  auto session = new_doc();
  edit(*session, "x");
  auto first = export_incremental_crdt_update(sync, CrdtDocKind::Session, *session);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->has_value());
  // The cursor is a position in the operations of the document's own peer only. An edit made
  // before it was first set is skipped and not reported later.
  EXPECT_EQ(sync.session_export_cursor, session->oplog_vv().get(session->peer_id()));
}

TEST(ExternalPeers, ADisconnectedPeerIsForgottenInBothKinds) {
  CrdtSyncState sync;
  sync.show_peers["external:Client-1"].repair_attempts = 3;
  sync.session_peers["external:Client-1"].repair_attempts = 2;
  // `operator[]` alone creates the entry, which must survive the removal of the other client.
  sync.show_peers["external:Client-2"];
  // Takes the bare client name; the "external:" prefix of the keys is added inside.
  remove_external_peer_sync_state(sync, "Client-1");
  EXPECT_EQ(sync.show_peers.count("external:Client-1"), 0u);
  EXPECT_EQ(sync.session_peers.count("external:Client-1"), 0u);
  EXPECT_EQ(sync.show_peers.count("external:Client-2"), 1u);
}

}  // namespace
}  // namespace document_state
