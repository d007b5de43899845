// Keeping the document's windows and collaboration peers in step with the
// core's replicas: importing their updates, passing changes on, comparing
// version vectors and sending repairs.
#include <algorithm>

#include "crdt_backend/wire_protocol.hpp"
#include "dialogues/popup_messages.hpp"
#include "logging/log.hpp"
#include "logging/stage_marks.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "state/document/instance_actor.hpp"
#include "state/document/log_targets.hpp"

namespace document_state {

namespace {

using crdt_state::CrdtDocKind;

constexpr const char* kResyncingText = "Re-syncing document";
// Reason under which a repair that falls back to a full snapshot is recorded in the metrics.
constexpr const char* kRepairEscalation = "repair-escalation";

// The text form of a window label serves both as the key of the per-window sync records and as the
// address of events.
std::string label_text(const window_labels::AllWindowLabels& window) { return window_labels::to_string(window); }

// The parts of a show whose change calls for a menu refresh. Equality goes element by element, so
// the same categories in another order count as a change.
struct MenuInputs {
  std::vector<file_struct::CueCategory> categories;
  std::vector<file_struct::CueCategoryId> visible;
  bool operator==(const MenuInputs&) const = default;
};

// Visibility depends on the user, so two results can be compared only when both were made for the
// same one.
MenuInputs menu_inputs(const ShowFile& show, const std::optional<std::string>& user) {
  return {show.cue_categories, get_visible_cue_category_ids(show, user)};
}

}  // namespace

// Takes a change into the core and hands it on. A change of backend origin is already in the core
// and skips the import; one from a window or a peer is imported first and goes no further if that
// fails.
runtime::Task<void> DocumentInstanceActor::apply_and_broadcast_update(Bytes update, crdt_state::EventOrigin origin,
                                                                      CrdtDocKind kind) {
  if (!crdt_state::is_backend(origin)) {
    // The show besides its cues is small: read around every import, it tells
    // what the change did to the menus and the saved content.
    util::Expected<ShowFile, std::string> before = util::unexpected(std::string());
    logging::mark_stage("actor: update taken", update.size());
    // Has to be read before the import, which alters the replica in place. For the other kinds the
    // error value stays and is not looked at again.
    if (kind == CrdtDocKind::Show) before = show_without_cues();
    logging::mark_stage("actor: show besides its cues read", update.size());
    // The import comes before passing on because the outgoing event and frame both carry the
    // core's version vector, which should already include this update.
    auto imported = doc(kind)->import(update);
    logging::mark_stage("actor: update imported", update.size());
    if (!imported) {
      crdt_sync_.metrics.import_errors += 1;
      collab_log().warn("Failed to import CRDT {} update: {}", crdt_state::debug_name(kind),
                        imported.error().message());
      // Bytes the core cannot take are not passed on; the sender learns the
      // core's version vector and repairs from there.
      tell_sender_the_core_version(origin, kind);
      co_return;
    }
    // Pending operations are no failure: they are counted, and the update is still passed on
    // below.
    if (imported->has_pending()) {
      crdt_sync_.metrics.pending_imports += 1;
      collab_log().debug("CRDT {} update left ops pending on missing dependencies", crdt_state::debug_name(kind));
    }
    // The other windows and the peers get the change first; what it did to
    // the saved mark, the menus and the OSC subscribers follows.
    pass_on_update(std::move(update), origin, kind);
    if (kind == CrdtDocKind::Show) co_await follow_show_change(before, imported->touched_roots);
    notify_osc_subscriptions();
    co_return;
  }
  pass_on_update(std::move(update), origin, kind);
}

// The collaboration goes first because it only borrows the bytes; the event then takes them over
// by move.
void DocumentInstanceActor::pass_on_update(Bytes update, const crdt_state::EventOrigin& origin, CrdtDocKind kind) {
  send_update_to_collaboration(update, origin, kind);
  // Read before the move in the next step, after which the buffer no longer tells the size.
  const uint64_t size = update.size();
  emit_update(std::nullopt, std::move(update), origin, kind);
  logging::mark_stage("actor: event emitted", size);
}

// Serialises just the roots outside the cue list, so a long cue list adds nothing to the two reads
// around an import. A show that cannot be read comes back as the error.
util::Expected<ShowFile, std::string> DocumentInstanceActor::show_without_cues() const {
  return show_without_cues_from_doc_json(show_doc_->to_json(show_roots_besides_cues()));
}

// Any write into the cue list counts as an edit; the rest of the show is
// compared before and after, and only when the import wrote into it.
runtime::Task<void> DocumentInstanceActor::follow_show_change(const util::Expected<ShowFile, std::string>& before,
                                                              const std::vector<std::string>& touched_roots) {
  auto touched = [&](std::string_view root) {
    return std::find(touched_roots.begin(), touched_roots.end(), root) != touched_roots.end();
  };
  const bool cues_touched = touched(kCueListRoot);
  const auto& others = show_roots_besides_cues();
  const bool rest_touched = std::any_of(others.begin(), others.end(), touched);
  if (!cues_touched && !rest_touched) co_return;
  // With the other roots untouched, the earlier reading still holds and a second one is saved.
  auto after = rest_touched ? show_without_cues() : before;
  // The order matters: both readings are checked before they are dereferenced, and an unreadable
  // one counts as an edit. For example, an import that wrote only cues gives true at the first
  // term, compares nothing, and leaves the menus alone below.
  const bool edited = cues_touched || !before || !after || persisted_show_file_changed(*before, *after);
  if (edited) co_await follow_show_edit();
  if (rest_touched) co_await follow_menu_inputs(before, show_or_default(std::move(after)));
}

// Sets the saved mark after an edit. It normally becomes unsaved; it can become saved again only
// if a save was written while the core held other content.
runtime::Task<void> DocumentInstanceActor::follow_show_edit() {
  // Back to exactly what the last save wrote: the file holds it.
  bool matches_file = false;
  // Reading the whole show, cues included, is the costly part, so it is done only while such a
  // written show is kept. A core that cannot be read counts as different.
  if (written_while_diverged_) {
    auto whole = show_file_from_doc_json(show_doc_->to_json());
    matches_file = whole && !persisted_show_file_changed(*written_while_diverged_, *whole);
  }
  co_await set_saved_status(matches_file);
}

// Updates the menus after a change outside the cue list. The view mode and the category lists are
// checked separately, so one change may cause either step, both or none.
runtime::Task<void> DocumentInstanceActor::follow_menu_inputs(const util::Expected<ShowFile, std::string>& before,
                                                              const ShowFile& after) {
  const auto user = local_username();
  const ShowViewMode mode = get_show_view_mode_from_show_file(after, user);
  // Compared with the cached mode and not with the earlier show, so this check works even when
  // that show was unreadable.
  if (mode != cached_state_.show_view_mode) {
    cached_state_.show_view_mode = mode;
    co_await apply_view_mode_to_menus();
  }
  // A show that could not be read before the change counts as a change.
  if (!before || menu_inputs(*before, user) != menu_inputs(after, user)) co_await refresh_all_window_menus();
}

// Sends one update event to the document's windows. An empty update is allowed and serves to
// deliver the core's version vector, which is read here at the moment of sending.
void DocumentInstanceActor::emit_update(const std::optional<std::string>& to_window, Bytes update,
                                        const crdt_state::EventOrigin& origin, CrdtDocKind kind) {
  nlohmann::ordered_json payload{
      {"origin", crdt_state::to_json(origin)},
      {"docKind", crdt_state::json_text(kind)},
      {"update", nlohmann::ordered_json::binary(std::move(update))},
      {"vv", nlohmann::ordered_json::binary(doc(kind)->state_vv().encode())},
      {"protocolVersion", 1},
  };
  // A window's own change goes to every other window: the sender holds it.
  const auto* sender = std::get_if<crdt_state::FrontendOrigin>(&origin);
  // A named window wins over the origin. Without one, a change from window A goes to all but A,
  // and a change from a peer or the backend goes to all.
  const auto target = to_window ? events::EventTarget::window(*to_window)
                      : sender  ? events::EventTarget::all_but(label_text(sender->window))
                                : events::EventTarget::all();
  (void)context_.app.events->emit(events::crdt_update_event(document_number_), target, std::move(payload));
}

// Sends a change to the peers together with the core's current version vector. Changes that came
// from a peer stop here, so they are not echoed into the collaboration.
void DocumentInstanceActor::send_update_to_collaboration(const Bytes& update, const crdt_state::EventOrigin& origin,
                                                         CrdtDocKind kind) {
  const auto* sender = collaboration_sender(collaboration_);
  if (!sender) return;
  if (crdt_state::is_external(origin)) {
    collab_log().debug("Update originated from external source, not sending to collaboration remotes");
    return;
  }
  collab_log().debug("Sending CRDT update to collaboration remotes");
  sender->send(crdt_backend::WsMessage::binary(
      crdt_backend::encode_network_crdt_update_v2(kind, doc(kind)->state_vv().encode(), update)));
}

// A window is answered alone, with an empty update; for a peer the version vector goes out to the
// whole collaboration.
void DocumentInstanceActor::tell_sender_the_core_version(const crdt_state::EventOrigin& origin, CrdtDocKind kind) {
  if (const auto* window = std::get_if<crdt_state::FrontendOrigin>(&origin)) {
    emit_update(label_text(window->window), {}, crdt_state::BackendOrigin{}, kind);
  } else if (crdt_state::is_external(origin)) {
    broadcast_vv_sync(kind);
  }
}

// The generation is checked first, so a message that is turned down neither changes the window's
// recorded version nor reaches the import.
runtime::Task<void> DocumentInstanceActor::handle(ProcessInternalCrdtUpdate message) {
  const std::string label = label_text(message.window);
  if (!accept_window_generation(crdt_sync_, label, message.kind, message.generation)) co_return;
  // Recorded before the import, so the window's version is kept even when its update cannot be
  // taken.
  if (message.vv) record_window_vv(crdt_sync_, label, message.kind, *message.vv);
  // Naming the window as origin is what later keeps its own change from being sent back to it.
  crdt_state::EventOrigin origin = crdt_state::FrontendOrigin{message.window};
  co_await apply_and_broadcast_update(std::move(message.update), std::move(origin), message.kind);
}

// Decides what a window or peer lacks and keeps the counters. Plans of Nothing, Update and
// Snapshot in turn add three requests, two responses and one announced fallback.
ReconcilePlan DocumentInstanceActor::plan_reconcile(const std::string& peer_key, CrdtDocKind kind, const Bytes& vv) {
  crdt_sync_.metrics.repair_requests += 1;
  ReconcilePlan plan = plan_peer_reconcile(crdt_sync_, peer_key, kind, *doc(kind), vv, context_.now());
  if (plan.kind != ReconcilePlan::Kind::Nothing) crdt_sync_.metrics.repair_responses += 1;
  if (plan.kind == ReconcilePlan::Kind::Snapshot) announce_snapshot_fallback();
  return plan;
}

void DocumentInstanceActor::announce_snapshot_fallback() {
  record_snapshot_fallback(crdt_sync_.metrics, kRepairEscalation);
  dialogues::emit_failure_message_to_document(context_.app, document_number_, kResyncingText);
}

// Answers a window that reports its version. The reply goes to that window alone, under backend
// origin, and there is none when the plan is Nothing.
void DocumentInstanceActor::handle(SyncWindowCrdtVv message) {
  const std::string label = label_text(message.window);
  if (!accept_window_generation(crdt_sync_, label, message.kind, message.generation)) return;
  ReconcilePlan plan = plan_reconcile(window_peer_key(label), message.kind, message.vv);
  switch (plan.kind) {
    case ReconcilePlan::Kind::Nothing:
      return;
    case ReconcilePlan::Kind::Update:
    case ReconcilePlan::Kind::Snapshot:
      // A snapshot that could not be exported goes as an empty update: the
      // window still learns the core's version vector.
      emit_update(label, plan.bytes.value_or(Bytes{}), crdt_state::BackendOrigin{}, message.kind);
      return;
    case ReconcilePlan::Kind::VersionOnly:
      emit_update(label, {}, crdt_state::BackendOrigin{}, message.kind);
      return;
  }
}

runtime::Task<void> DocumentInstanceActor::handle(ProcessExternalCrdtUpdate message) {
  collab_log().debug("Processing external {} binary package in window {} from {}",
                     crdt_state::debug_name(message.kind), document_number_, message.peer);
  crdt_state::EventOrigin origin = crdt_state::ExternalOrigin{message.peer};
  // The update is imported before the peer's vector is compared, so what the peer has just
  // delivered is not taken for something the core lacks. The comparison also follows a failed
  // import.
  co_await apply_and_broadcast_update(std::move(message.update), std::move(origin), message.kind);
  reconcile_external_peer_vv(message.peer, message.kind, message.vv);
}

void DocumentInstanceActor::handle(ProcessExternalCrdtVv message) {
  reconcile_external_peer_vv(message.peer, message.kind, message.vv);
}

// The plan is carried out towards the whole collaboration: a repair goes to
// every window and every peer as a change the core already holds.
void DocumentInstanceActor::reconcile_external_peer_vv(const std::string& peer, CrdtDocKind kind, const Bytes& vv) {
  ReconcilePlan plan = plan_reconcile(external_peer_key(peer), kind, vv);
  if (plan.kind == ReconcilePlan::Kind::Nothing) return;
  // Without bytes, be it a version-only plan or a snapshot that could not be exported, the core's
  // version vector is sent instead.
  if (!plan.bytes) {
    broadcast_vv_sync(kind);
    return;
  }
  // Backend origin is needed here: an external origin would be held back from the peers, and a
  // window origin would leave that window out.
  pass_on_update(std::move(*plan.bytes), crdt_state::BackendOrigin{}, kind);
}

// Does nothing while there is no collaboration sender.
void DocumentInstanceActor::broadcast_vv_sync(CrdtDocKind kind) {
  const auto* sender = collaboration_sender(collaboration_);
  if (!sender) return;
  sender->send(crdt_backend::WsMessage::binary(crdt_backend::encode_version_vector_frame(kind, doc(kind)->state_vv())));
}

std::optional<std::string> DocumentInstanceActor::handle(GetCrdtJson message) {
  auto document = doc(message.kind);
  if (!document) return std::nullopt;
  return document->to_json();
}

std::optional<crdt::VersionVector> DocumentInstanceActor::handle(GetCrdtStateVv message) {
  auto document = doc(message.kind);
  if (!document) return std::nullopt;
  return document->state_vv();
}

util::Expected<Bytes, std::string> DocumentInstanceActor::handle(GetCrdtBinarySnapshot message) {
  auto snapshot = doc(message.kind)->export_snapshot();
  if (!snapshot) return util::unexpected("Failed to export snapshot: " + snapshot.error().message());
  return std::move(*snapshot);
}

// The namespace qualifier is required: inside the class the plain name finds this method and hides
// the free function that does the work.
util::Expected<std::optional<Bytes>, std::string> DocumentInstanceActor::export_incremental_crdt_update(
    CrdtDocKind kind) {
  return document_state::export_incremental_crdt_update(crdt_sync_, kind, *doc(kind));
}

// Writes one summary line, then a warning for each fallback reason with its count; with no
// fallbacks recorded there are no warnings.
void DocumentInstanceActor::handle(LogCrdtSyncMetrics) {
  sync_log().info("{}", crdt_sync_.metrics.log_line());
  for (const auto& [reason, count] : crdt_sync_.metrics.fallback_reasons) {
    sync_log().warn("CRDT snapshot fallback reason={} count={}", reason, count);
  }
}

}  // namespace document_state
