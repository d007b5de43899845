#pragma once
// One open show: its two replicated documents, where it is stored, whether
// it is saved, its window states and menu inputs, the synchronisation of its
// windows and peers, and its collaboration connection. All of it is changed
// only inside this actor, one message at a time. The global state actor
// creates it (`initialize_from_parts`) and stops it.
//
// The handlers live in the files named after their concern:
// actor_core.cpp (state, names, saved flag, reading and stopping),
// actor_save.cpp, actor_close.cpp, actor_windows.cpp, actor_menus.cpp,
// actor_sync.cpp, actor_osc.cpp, actor_osc_api.cpp and actor_collaboration.cpp.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "crdt_state/crdt_doc_type.hpp"
#include "crdt_state/event_origin.hpp"
#include "document_windows/script_window.hpp"
#include "file_struct/container.hpp"
#include "menu_bar_and_events/document_window_menu_bars.hpp"
#include "osc/api_index.hpp"
#include "osc/api_subscriptions.hpp"
#include "osc/api_writes.hpp"
#include "osc/osc_router.hpp"
#include "osc/osc_send.hpp"
#include "runtime/actor.hpp"
#include "shw_file/script_pdf.hpp"
#include "state/document/collaboration.hpp"
#include "state/document/context.hpp"
#include "state/document/file_reference.hpp"
#include "state/document/messages.hpp"
#include "state/document/names.hpp"
#include "state/document/osc_state.hpp"
#include "state/document/show_data.hpp"
#include "state/document/show_view.hpp"
#include "state/document/sync_state.hpp"

namespace document_state {

class DocumentInstanceActor;
using DocumentActorRef = runtime::ActorRef<DocumentInstanceActor>;
using Unit = std::monostate;

// The document's script PDF, shared and never changed in place: readers
// hold on to the PDF they were given while a save puts another in place.
using SharedPdf = shw_file::SharedScriptPdf;

// The script PDF and the name the page shows for it.
struct FileToLoadData {
  SharedPdf pdf;
  std::string file_name;
};

// The inputs of the document's menus that follow the show.
struct CachedDocumentState {
  RecentFiles recent_files;
  ShowViewMode show_view_mode = ShowViewMode::editMode;
};

// A confirmation dialog: the confirm button comes first.
struct WarningTexts {
  std::string title;
  std::string message;
  std::string confirm;
  std::string cancel;
};

// Why building a document failed; `text()` is what the user is told.
struct NewDocumentInstanceActorError {
  enum class Kind {
    InitCrdtDoc,         // building a replicated document from the show
    CollaborationImport, // importing a host's snapshot
    ReadShwFile,         // reading the chosen file
    DeserializeShow,     // reading the show back from its document
    Window,              // building the script window
  };
  Kind kind;
  std::string cause;
  std::string text() const;
};

// Everything a new document is made of.
struct DocumentParts {
  std::int32_t document_number = 0;
  RecentFiles recent_files;
  file_struct::ShowFile show;
  Bytes pdf_bytes;
  std::optional<std::filesystem::path> file_path;
  std::optional<std::filesystem::path> source_pdf_path;
  // The file the document was opened from (a path or a URL); the script
  // window records it as the show's path or the source PDF by its extension.
  std::optional<FileReference> opened_file;
  file_struct::BackendData backend_data;
};

// What a document made for a collaboration client is made of: the host's
// PDF and both replicated documents as snapshots.
struct CollaborationClientParts {
  std::int32_t document_number = 0;
  RecentFiles recent_files;
  Bytes pdf_bytes;
  Bytes show_snapshot;
  Bytes session_snapshot;
  std::string username;  // the name it joined under
};

class DocumentInstanceActor {
 public:
  // A client's document: the host's show and session with their history,
  // never saved, collaborating under the name it joined with.
  static runtime::Task<util::Expected<std::unique_ptr<DocumentInstanceActor>, NewDocumentInstanceActorError>>
  new_collaboration_client(DocumentContext context, CollaborationClientParts parts);

  // Builds both replicated documents and the script window; the result is
  // the actor's state, ready to be spawned (moved out of the pointer).
  static runtime::Task<util::Expected<std::unique_ptr<DocumentInstanceActor>, NewDocumentInstanceActorError>>
  initialize_from_parts(
      DocumentContext context, DocumentParts parts);

  void on_start(runtime::WeakActorRef<DocumentInstanceActor> self);

  // Reading and stopping.
  std::optional<std::filesystem::path> handle(GetFilePath);
  FileToLoadData handle(GetFileToLoadData);
  SharedPdf handle(GetPdfBytes) { return pdf_; }
  void handle(Shutdown);

  // Saving.
  runtime::Task<util::Expected<std::filesystem::path, std::string>> handle(SaveShwFile message);
  runtime::Task<void> handle(SaveAsShwFile message);
  bool handle(GetSaveInProgress) { return save_in_progress_; }
  bool handle(TrySetSaveInProgress);
  void handle(ClearSaveInProgress) { save_in_progress_ = false; }
  SaveDialogSuggestion handle(GetSaveDialogSuggestion) { return save_dialog_suggestion(paths_); }
  runtime::Task<void> handle(SetSavedStatus message);

  // Closing and quitting.
  runtime::Task<void> handle(RequestCloseWindow message);
  runtime::Task<bool> handle(ConfirmAppExit message);

  // Window states.
  std::string handle(GetWidgetsWindowTitle) { return widgets_window_title(paths_); }
  std::optional<DocumentWindowState> handle(GetDocumentWindowState message);
  void handle(SetDocumentWindowState message);
  WindowStates handle(GetDocumentWindowStates) { return window_states_; }

  // Menus.
  runtime::Task<void> handle(SetRecentFiles message);
  runtime::Task<util::Expected<Unit, std::string>> handle(SetWindowMenu message);
  ShowViewMode handle(GetDocumentMenuState) { return cached_state_.show_view_mode; }
  runtime::Task<std::optional<file_struct::CueCategoryId>> handle(GetCueCategoryIdByIndex message);

  // Replicas.
  std::optional<std::string> handle(GetCrdtJson message);
  std::optional<crdt::VersionVector> handle(GetCrdtStateVv message);
  util::Expected<Bytes, std::string> handle(GetCrdtBinarySnapshot message);
  runtime::Task<void> handle(ProcessInternalCrdtUpdate message);
  void handle(SyncWindowCrdtVv message);
  runtime::Task<void> handle(ProcessExternalCrdtUpdate message);
  void handle(ProcessExternalCrdtVv message);
  void handle(LogCrdtSyncMetrics);

  // Collaboration (actor_collaboration.cpp).
  CollaborationRole handle(GetCollaborationRole) { return role_of(collaboration_); }
  runtime::Task<util::Expected<std::string, crdt_backend::StartCollaborationServerError>> handle(
      StartCollaborationServer message);
  runtime::Task<util::Expected<std::string, std::string>> handle(SaveAndStartCollaborationServer message);
  runtime::Task<void> handle(StopCollaborationServer);
  bool handle(BecomeCollaborationClient message);
  void handle(EndCollaborationClient);
  std::size_t handle(GetCollaborationClientCount);
  SharedPdf handle(GetCollaborationBootstrapPdf);
  std::optional<crdt_backend::ReplicaSnapshot> handle(GetCollaborationSnapshot message);
  std::vector<std::string> handle(GetShowUsernames);
  bool handle(AddClientHandlerToServerHost message);
  void handle(RemoveClientHandlerFromServerHost message);
  std::vector<std::string> handle(GetActiveCollaborationUsernames) { return active_collaboration_usernames_; }
  void handle(SetActiveCollaborationUsernames message) { set_active_collaboration_usernames(std::move(message.usernames)); }
  std::optional<std::string> handle(GetEffectiveCollaborationUsername) { return collaboration_username_; }
  std::optional<std::string> handle(GetCollaborationServerSocketAddress);

  // The OSC server and its logs (actor_osc.cpp).
  BackendDataReply handle(GetBackendData) { return backend_data_; }
  runtime::Task<void> handle(RestoreSavedOscServerState);
  runtime::Task<void> handle(ConfirmRestoredOscServer);
  runtime::Task<void> handle(StartOscServerThread);
  runtime::Task<void> handle(TerminateOscServer);
  OscServerActiveStateReply handle(GetOscServerEnabled) { return backend_data_.networking.osc_server_state; }
  osc::OscServerActiveStatus handle(GetOscServerActiveStatus) { return osc_.status; }
  osc::ServerCounters handle(GetOscServerCounters) { return osc_.server ? osc_.server->counters() : osc::ServerCounters{}; }
  void handle(SetOscServerActiveStatus message);
  runtime::Task<SetBackendDataOscNetworkSettingsResult> handle(SetBackendDataOscNetworkSettings message);
  runtime::Task<void> handle(HandleOscPackets message);
  osc::Json handle(GetOscMessageLog) { return osc_.logs.received_json(); }
  void handle(ClearOscMessageLog) { osc_.logs.clear_received(); }
  osc::Json handle(GetOscSendLog) { return osc_.logs.sent_json(); }
  void handle(ClearOscSendLog) { osc_.logs.clear_sent(); }
  void handle(PublishOscLogs) { osc_.logs.publish_due(); }
  void handle(RecordOscSend message);

  // Operations other parts of the core call from inside this actor's handlers.
  runtime::Task<void> apply_and_broadcast_update(Bytes update, crdt_state::EventOrigin origin,
                                                 crdt_state::CrdtDocKind kind);
  util::Expected<std::optional<Bytes>, std::string> export_incremental_crdt_update(crdt_state::CrdtDocKind kind);
  runtime::Task<void> set_saved_status(bool saved);
  // Sends one OSC message from a socket of its own and records it in the
  // sent log; the API's replies, errors and notifications go out here.
  util::Expected<std::monostate, osc::SendOscMessageError> send_outgoing_osc_message(const osc::Endpoint& destination,
                                                                                   const osc::Message& message);
  // Re-reads every OSC subscription's value and sends those that changed;
  // after every change of either document, whatever its origin.
  void notify_osc_subscriptions();

  std::int32_t document_number() const { return document_number_; }
  bool saved() const { return saved_; }

  DocumentInstanceActor(DocumentInstanceActor&&) = default;
  DocumentInstanceActor& operator=(DocumentInstanceActor&&) = default;

 private:
  DocumentInstanceActor() = default;
  static util::Expected<DocumentInstanceActor, NewDocumentInstanceActorError> assemble(DocumentContext context,
                                                                                      DocumentParts parts);
  static util::Expected<DocumentInstanceActor, NewDocumentInstanceActorError> assemble_collaboration_client(
      DocumentContext context, CollaborationClientParts parts);
  static runtime::Task<util::Expected<std::unique_ptr<DocumentInstanceActor>, NewDocumentInstanceActorError>>
  finish_construction(std::unique_ptr<DocumentInstanceActor> actor, std::optional<FileReference> opened_file);

  crdt_state::SharedCrdtDoc doc(crdt_state::CrdtDocKind kind) const {
    return kind == crdt_state::CrdtDocKind::Show ? show_doc_ : session_doc_;
  }
  std::string script_label() const;
  std::string ui_behavior_window() const;
  std::string window_label(DocumentWindowType kind) const;
  std::optional<std::string> local_username() const;

  // Core (actor_core.cpp).
  // Takes `bytes` as the document's PDF; a large one moves out of memory
  // a moment later, off the actor.
  void keep_pdf(SharedPdf pdf);
  // Starts keeping the views of both documents that the OSC API reads.
  void follow_documents();
  ShowFile show_file_or_default();
  // The show read from the show document, or the default show after telling
  // the user once per run of failures.
  ShowFile show_or_default(util::Expected<ShowFile, std::string> read);

  // Windows (actor_windows.cpp).
  runtime::Task<util::Expected<Unit, document_windows::NewOrvelleWindowError>> build_orvelle_pdf_window();
  runtime::Task<util::Expected<Unit, document_windows::NewOrvelleWindowError>> new_orvelle_pdf_window_from_file_path(
      const FileReference& file);
  runtime::Task<util::Expected<Unit, document_windows::NewOrvelleWindowError>> build_script_window_for(
      const std::optional<FileReference>& opened_file);
  runtime::Task<std::vector<std::string>> document_window_labels();
  runtime::Task<bool> window_exists(const std::string& label);
  runtime::Task<void> snapshot_live_window_states();
  runtime::Task<void> focus_document_window();
  runtime::Task<void> focus_document_window_unless_focused();
  runtime::Task<void> refresh_widgets_window_title();

  // Saving (actor_save.cpp).
  runtime::Task<void> open_save_dialog(ShowFile show, std::optional<Bytes> pdf);
  void release_save_guard_later();
  runtime::Task<void> report_save_failure(const std::string& text, bool not_permitted,
                                          const std::filesystem::path& folder);

  // OSC (actor_osc.cpp).
  runtime::Task<void> start_osc_server_thread();
  void start_osc_server();
  void ask_before_listening_beyond_this_computer();
  osc::RouteSteps osc_route_steps();

  // The OSC API (actor_osc_api.cpp).
  runtime::Task<osc::NativeApiOutcome> handle_native_osc_api(const osc::Message& message, const osc::Endpoint& source);
  // Nothing when the message is no "get" of a resource.
  std::optional<osc::ApiResult<osc::ApiValue>> get_native_osc_value(const osc::Message& message);
  std::string osc_username() const;
  // The show as the API reads it (its view), with the cue index brought up to date.
  const util::Expected<ShowFile, std::string>& osc_show();
  runtime::Task<osc::ApiResult<std::monostate>> carry_out_osc_write(const osc::OscApiWrite& plan);
  runtime::Task<std::optional<osc::ApiResult<std::monostate>>> write_plan(const osc::OscApiWrite& plan,
                                                                         osc::ShowScope scope);
  runtime::Task<std::optional<osc::ApiResult<std::monostate>>> write_one_cue(const osc::OscApiWrite& plan);
  runtime::Task<osc::ApiResult<std::monostate>> finish_osc_write(const osc::WriteEffect& effect, bool repaired);
  bool rest_needs_no_repair(const osc::Json& rest) const;
  bool cue_needs_no_repair(const ShowFile& show, const osc::Json& cue);
  osc::ChangedSince changes_since_last_notification(const util::Expected<ShowFile, std::string>& show);
  runtime::Task<osc::ApiResult<std::monostate>> broadcast_local_change(crdt_state::CrdtDocKind kind);
  osc::ApiResult<std::monostate> subscribe_osc(const osc::Message& message, const osc::Endpoint& source);
  osc::ApiResult<std::monostate> unsubscribe_osc(const osc::Message& message, const osc::Endpoint& source);
  void end_deleted_osc_subscription(const osc::OscSubscription& subscription);
  osc::ApiResult<std::monostate> answer_version(const osc::Message& message, const osc::Endpoint& source);
  void answer_test(const osc::Message& message);
  // Replies go through here: a reply larger than one datagram is not sent.
  util::Expected<std::monostate, std::string> send_api_message(const osc::Endpoint& destination,
                                                               const osc::Message& message);
  void send_api_response(const osc::Endpoint& destination, const std::string& address, const osc::ApiValue& value);
  bool send_api_subscription_response(const osc::Endpoint& destination, const std::string& address,
                                      const std::string& id, const osc::ApiValue& value);
  osc::ApiResult<std::optional<osc::Json>> ui_behavior_for_osc_message(const osc::Message& message);

  // Closing (actor_close.cpp).
  runtime::Task<bool> confirm_with_warning(WarningTexts warning);
  bool in_performance_mode();

  // Menus (actor_menus.cpp).
  menus::DocumentMenuInputs document_menu_inputs(RecentFiles recent_files);
  // Every window of the document gets its bar up to date (in place where it can).
  runtime::Task<void> refresh_all_window_menus();
  // The view mode's enabled flags on each of the document's own bars.
  runtime::Task<void> apply_view_mode_to_menus();
  // Collaboration (actor_collaboration.cpp).
  util::Expected<std::string, crdt_backend::StartCollaborationServerError> start_collaboration_server_inner(
      const std::string& username);
  void set_active_collaboration_usernames(std::vector<std::string> usernames);
  void refresh_host_collaboration_presence();
  void emit_collaboration_role();
  void emit_collaboration_client_count();

  // Synchronisation (actor_sync.cpp).
  util::Expected<ShowFile, std::string> show_without_cues() const;
  runtime::Task<void> follow_show_change(const util::Expected<ShowFile, std::string>& before,
                                         const std::vector<std::string>& touched_roots);
  // The saved status after an edit of the show.
  runtime::Task<void> follow_show_edit();
  runtime::Task<void> follow_menu_inputs(const util::Expected<ShowFile, std::string>& before, const ShowFile& after);
  // A change the core holds, to the windows (all but its sender) and the peers.
  void pass_on_update(Bytes update, const crdt_state::EventOrigin& origin, crdt_state::CrdtDocKind kind);
  void emit_update(const std::optional<std::string>& to_window, Bytes update, const crdt_state::EventOrigin& origin,
                   crdt_state::CrdtDocKind kind);
  void send_update_to_collaboration(const Bytes& update, const crdt_state::EventOrigin& origin,
                                    crdt_state::CrdtDocKind kind);
  void tell_sender_the_core_version(const crdt_state::EventOrigin& origin, crdt_state::CrdtDocKind kind);
  ReconcilePlan plan_reconcile(const std::string& peer_key, crdt_state::CrdtDocKind kind, const Bytes& vv);
  void announce_snapshot_fallback();
  void reconcile_external_peer_vv(const std::string& peer, crdt_state::CrdtDocKind kind, const Bytes& vv);
  void broadcast_vv_sync(crdt_state::CrdtDocKind kind);

  DocumentContext context_;
  std::int32_t document_number_ = 0;
  crdt_state::SharedCrdtDoc show_doc_;
  crdt_state::SharedCrdtDoc session_doc_;
  DocumentPaths paths_;
  SharedPdf pdf_;
  file_struct::BackendData backend_data_;
  WindowStates window_states_;
  CachedDocumentState cached_state_;
  bool saved_ = false;
  bool save_in_progress_ = false;
  bool show_read_failure_reported_ = false;
  // What the last save wrote while the core already held other content:
  // when a later change brings the core to exactly that, it is saved.
  std::optional<ShowFile> written_while_diverged_;
  CrdtSyncState crdt_sync_;
  // What the OSC API reads, kept current from the documents' changes.
  std::optional<ShowView> show_view_;
  std::optional<SessionView> session_view_;
  osc::CueIndex cue_index_;
  // The show's change count when it was last known to need no reference
  // repair; the OSC API then repairs only what a write changed.
  std::optional<std::uint64_t> show_clean_at_;
  OscServerState osc_;
  CollaborationConnection collaboration_;
  std::vector<std::string> active_collaboration_usernames_;
  std::optional<std::string> collaboration_username_;
  runtime::WeakActorRef<DocumentInstanceActor> self_;
};

}  // namespace document_state
