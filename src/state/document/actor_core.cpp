// The document actor's state: construction, names and titles, the saved
// flag, and the small messages that read or stop it.
#include <boost/asio/post.hpp>

#include "dialogues/popup_messages.hpp"
#include "crdt_state/init_show_doc.hpp"
#include "crdt_state/session_doc.hpp"
#include "logging/stage_marks.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "state/document/instance_actor.hpp"
#include "state/document/log_targets.hpp"

namespace document_state {

// Builds document actors and keeps their basic state: paths, saved flag, titles, script PDF and
// the local user's name. A document starts either from local parts or from a host's snapshots;
// both routes create the show and session documents first, fill in the actor, and then share
// finish_construction, which opens the script window before the actor is handed out. A failure on
// the way becomes an error with a kind and a cause, which is turned into readable text here.
// Afterwards set_saved_status keeps the flag and the window titles in step.
std::string NewDocumentInstanceActorError::text() const {
  switch (kind) {
    case Kind::InitCrdtDoc:
      return "Failed to initialize CRDT document: " + cause;
    case Kind::CollaborationImport:
      return "Failed to import collaboration CRDT snapshot: " + cause;
    case Kind::ReadShwFile:
      return "Failed to read the chosen document: " + cause;
    case Kind::DeserializeShow:
      return "Failed to deserialize show file from CRDT document: " + cause;
    case Kind::Window:
      return "Failed to create window: " + cause;
  }
  return cause;
}

// Both steps that can fail come before the actor exists, so an error return has nothing to undo.
util::Expected<DocumentInstanceActor, NewDocumentInstanceActorError> DocumentInstanceActor::assemble(
    DocumentContext context, DocumentParts parts) {
  using Error = NewDocumentInstanceActorError;
  auto show_doc = crdt_state::initialize_show_doc(parts.show);
  if (!show_doc) return util::unexpected(Error{Error::Kind::InitCrdtDoc, show_doc.error().text()});
  // A freshly opened show starts with no selections, standby states or timers.
  auto session_doc =
      crdt_state::CrdtDocType::initialize_top_level_from_serializable(crdt_state::to_json(crdt_state::SessionDocRoot{}));
  if (!session_doc) return util::unexpected(Error{Error::Kind::InitCrdtDoc, session_doc.error().text()});

  DocumentInstanceActor actor;
  // Set first because local_username and keep_pdf below read it, as does the construction of the
  // message logs.
  actor.context_ = std::move(context);
  actor.document_number_ = parts.document_number;
  actor.show_doc_ = std::move(*show_doc);
  actor.session_doc_ = std::move(*session_doc);
  // parts.show is read here and again for the view mode, so it must not be moved from earlier.
  actor.window_states_ = document_window_states_from_show_file(parts.show);
  actor.cached_state_ = {std::move(parts.recent_files),
                         get_show_view_mode_from_show_file(parts.show, actor.local_username())};
  actor.paths_ = {std::move(parts.file_path), std::move(parts.source_pdf_path)};
  actor.keep_pdf(shw_file::ScriptPdf::keep(std::move(parts.pdf_bytes)));
  actor.backend_data_ = parts.backend_data;
  actor.osc_.logs = osc::OscMessageLogs(actor.context_.app.events, actor.document_number_);
  init_crdt_sync_export_cursors(actor.crdt_sync_, *actor.show_doc_, *actor.session_doc_);
  // Comes after both documents are in place, since the views are created from those pointers.
  actor.follow_documents();
  return actor;
}

util::Expected<DocumentInstanceActor, NewDocumentInstanceActorError> DocumentInstanceActor::assemble_collaboration_client(
    DocumentContext context, CollaborationClientParts parts) {
  using Error = NewDocumentInstanceActorError;
  auto show_doc = crdt_state::CrdtDocType::initialize_from_snapshot(parts.show_snapshot);
  if (!show_doc) return util::unexpected(Error{Error::Kind::CollaborationImport, show_doc.error()});
  auto session_doc = crdt_state::CrdtDocType::initialize_from_snapshot(parts.session_snapshot);
  if (!session_doc) return util::unexpected(Error{Error::Kind::CollaborationImport, session_doc.error()});
  // The show is also read as a ShowFile because window states and view mode come from it. A
  // snapshot that imports but cannot be read as a show is thus refused before an actor is built.
  auto show = show_file_from_doc_json((*show_doc)->to_json());
  if (!show) return util::unexpected(Error{Error::Kind::DeserializeShow, show.error()});

  DocumentInstanceActor actor;
  actor.context_ = std::move(context);
  actor.document_number_ = parts.document_number;
  actor.show_doc_ = std::move(*show_doc);
  // The host's session: its selections, standby states and running timers.
  actor.session_doc_ = std::move(*session_doc);
  // Must be set before local_username is called below. If the user joins as "A" while the settings
  // hold "B", the view mode has to be looked up for "A".
  actor.collaboration_username_ = std::move(parts.username);
  actor.window_states_ = document_window_states_from_show_file(*show);
  actor.cached_state_ = {std::move(parts.recent_files),
                         get_show_view_mode_from_show_file(*show, actor.local_username())};
  // paths_ is not filled in on this route, so a client begins without a file path and
  // finish_construction marks it as unsaved.
  actor.keep_pdf(shw_file::ScriptPdf::keep(std::move(parts.pdf_bytes)));
  actor.backend_data_ = file_struct::BackendData{};
  actor.osc_.logs = osc::OscMessageLogs(actor.context_.app.events, actor.document_number_);
  init_crdt_sync_export_cursors(actor.crdt_sync_, *actor.show_doc_, *actor.session_doc_);
  actor.follow_documents();
  return actor;
}

namespace {

using Built = util::Expected<std::unique_ptr<DocumentInstanceActor>, NewDocumentInstanceActorError>;

// Wraps an error in a finished task, so the two functions below can return early with the same
// type although they are not coroutines.
runtime::Task<Built> construction_failed(NewDocumentInstanceActorError error) { co_return util::unexpected(std::move(error)); }

}  // namespace

runtime::Task<Built> DocumentInstanceActor::initialize_from_parts(DocumentContext context, DocumentParts parts) {
  // Taken out before parts is moved into assemble, which makes no use of it; the window step needs
  // it later.
  std::optional<FileReference> opened_file = std::move(parts.opened_file);
  auto assembled = assemble(std::move(context), std::move(parts));
  if (!assembled) return construction_failed(std::move(assembled.error()));
  return finish_construction(std::make_unique<DocumentInstanceActor>(std::move(*assembled)), std::move(opened_file));
}

// Not a coroutine itself, as initialize_from_parts: the assembly is plain.
runtime::Task<Built> DocumentInstanceActor::new_collaboration_client(DocumentContext context,
                                                                     CollaborationClientParts parts) {
  auto assembled = assemble_collaboration_client(std::move(context), std::move(parts));
  if (!assembled) return construction_failed(std::move(assembled.error()));
  return finish_construction(std::make_unique<DocumentInstanceActor>(std::move(*assembled)), std::nullopt);
}

runtime::Task<Built> DocumentInstanceActor::finish_construction(std::unique_ptr<DocumentInstanceActor> actor,
                                                                std::optional<FileReference> opened_file) {
  logging::mark_start("show's documents built");
  // The actor is owned by this coroutine until the end, so a failed window destroys it and the
  // caller receives only the error.
  auto window = co_await actor->build_script_window_for(opened_file);
  if (!window) {
    co_return util::unexpected(
        NewDocumentInstanceActorError{NewDocumentInstanceActorError::Kind::Window, window.error().text()});
  }
  // Opened from a file: saved and titled with its name; new: " - unsaved".
  co_await actor->set_saved_status(actor->paths_.file_path.has_value());
  co_return std::move(actor);
}

// Takes over a PDF, which must not be null, and may move its bytes to disk. It stays in memory
// when no folder is configured or it is below the threshold: with a threshold of 1000, 999 bytes
// stay and 1000 are handed to the background job.
void DocumentInstanceActor::keep_pdf(SharedPdf pdf) {
  pdf_ = std::move(pdf);
  if (context_.script_pdf_places.folders.empty() || pdf_->size() < context_.script_pdf_places.smallest_in_file) return;
  // Readers go on meanwhile: until the file is flushed they read the memory.
  std::weak_ptr<const shw_file::ScriptPdf> kept = pdf_;
  // Runs on the blocking executor to keep file writing off the actor. The places are copied
  // because the job may outlive the actor, and the weak pointer keeps a queued job from holding a
  // discarded PDF in memory.
  boost::asio::post(context_.blocking, [kept, places = context_.script_pdf_places] {
    auto pdf = kept.lock();
    if (!pdf) return;  // replaced or closed meanwhile
    const bool moved = pdf->move_to_file(places);
    pdf_log().debug("Script PDF of {} bytes kept {}", pdf->size(), moved ? "in a file" : "in memory");
  });
}

// Replaces any earlier views. They are tied to the document pointers held at this moment, so this
// has to run again if either pointer is replaced.
void DocumentInstanceActor::follow_documents() {
  show_view_.emplace(show_doc_);
  session_view_.emplace(session_doc_);
}

std::string DocumentInstanceActor::window_label(DocumentWindowType kind) const {
  return window_labels::to_string(window_labels::DocumentWindowLabelStruct{document_number_, kind});
}

std::string DocumentInstanceActor::script_label() const { return window_label(DocumentWindowType::Pdf); }

// The name used to join a session wins over the stored one. The result can be empty, and callers
// pass it on like that.
std::optional<std::string> DocumentInstanceActor::local_username() const {
  if (collaboration_username_) return collaboration_username_;
  return context_.persistent_username();
}

std::optional<std::filesystem::path> DocumentInstanceActor::handle(GetFilePath) { return paths_.file_path; }

FileToLoadData DocumentInstanceActor::handle(GetFileToLoadData) {
  // The PDF pointer is shared, not copied; a document without a file path goes by the name "Script
  // 1".
  return {pdf_, paths_.file_path ? file_name_of(*paths_.file_path) : std::string("Script 1")};
}

void DocumentInstanceActor::handle(Shutdown) {
  // Dropping the server and the connection stops the tasks they guard.
  osc_.server.reset();
  // Unlike the stop handler, this sends no role, count or presence events.
  collaboration_ = std::monostate{};
}

// Tests and sets the flag in one step without suspending, so of two requests in a row the first
// gets true and the second false until the flag is cleared.
bool DocumentInstanceActor::handle(TrySetSaveInProgress) {
  if (save_in_progress_) return false;
  save_in_progress_ = true;
  return true;
}

runtime::Task<void> DocumentInstanceActor::handle(SetSavedStatus message) { co_await set_saved_status(message.saved); }

runtime::Task<void> DocumentInstanceActor::set_saved_status(bool saved) {
  // The flag is stored before the first wait and whether or not a script window exists, because
  // the title below is made from it.
  saved_ = saved;
  written_while_diverged_.reset();
  const std::string label = script_label();
  // Only the script window's title depends on this check; the widgets window is refreshed in
  // either case.
  if (co_await window_exists(label)) {
    const std::string title = script_window_title(paths_, saved_);
    context_.app.desktop->set_window_title(label, title);
    (void)events::emit_event_to(*context_.app.events, label, events::AppEvent::WindowTitleChange, title);
  }
  co_await refresh_widgets_window_title();
}

// Converts the whole show document at each call, so a caller that needs several values should keep
// the result rather than call again.
ShowFile DocumentInstanceActor::show_file_or_default() { return show_or_default(show_file_from_doc_json(show_doc_->to_json())); }

// Always gives a usable show, falling back to a default one. A run of failures is reported once:
// three bad reads in a row give one message, and a good read resets the flag so that a later
// failure is reported again.
ShowFile DocumentInstanceActor::show_or_default(util::Expected<ShowFile, std::string> show) {
  if (show) {
    show_read_failure_reported_ = false;
    return std::move(*show);
  }
  if (!show_read_failure_reported_) {
    show_read_failure_reported_ = true;
    dialogues::emit_failure_message_to_document(context_.app, document_number_,
                                                "Could not read the show file: " + show.error());
  }
  return ShowFile{};
}

}  // namespace document_state
