/*
 * Opens documents for the global state actor: from a show file, from a PDF, or as a client of a
 * collaboration session. Each path gathers the parts, lets the instance actor's own initialiser
 * build the document, spawns the finished actor on `actors_` and returns a handle to it. Show
 * files and PDFs share `build`, which also starts the metrics log; collaboration clients are
 * spawned directly. Failures travel as values and, except for collaboration clients, become
 * dialogs on the way out. Saved auxiliary windows are reopened by a separate call that needs the
 * finished document.
 */
#include "state/document/show_factory.hpp"

#include "app/page_preloader.hpp"
#include "app/pages.hpp"
#include "document_windows/new_document_aux_window.hpp"
#include "logging/stage_marks.hpp"
#include "runtime/blocking.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"
#include "shw_file/read_shw_file.hpp"
#include "state/document/app_link.hpp"
#include "state/document/file_errors.hpp"
#include "state/document/names.hpp"

namespace document_state {
namespace {

using global_state::DocumentInitError;
using Error = NewDocumentInstanceActorError;

constexpr const char* kPermissionText =
    "Orvelle needs permission to access your files. Please allow access to required folders in System Settings > "
    "Privacy & Security > Files and Folders > Orvelle";
constexpr const char* kCorruptText =
    "This file appears to be corrupted or incompatible. Please check the file for corruption or try opening a "
    "different file.";

// Sets both the wait and the number in the dialog, so the text reads "within 60 seconds" and
// follows a change here.
constexpr std::chrono::seconds kShowReadLimit{60};

DocumentInitError slow_read_dialog() {
  return {"File Read Error", "Failed to read file: it did not finish within " +
                                 std::to_string(kShowReadLimit.count()) +
                                 " seconds, so the disk that holds it may not be answering."};
}

// Several launches can fail at once: each dialog says which file it is about.
DocumentInitError naming_file(DocumentInitError dialog, const std::filesystem::path& path) {
  // Converted once, so the search and the appended line use the same spelling. An error that
  // already quotes the path stays as it is, while the corrupt-file text gains a "File:" line.
  const std::string name = lossy_utf8(path.string());
  if (dialog.text.find(name) == std::string::npos) dialog.text += "\n\nFile: " + name;
  return dialog;
}

// The document's synchronisation counters go to the log as it opens and once
// a minute after; the task ends at the first tick after the document stopped.
runtime::Task<void> log_sync_metrics_every_minute(DocumentActorRef actor) {
  // The actor reference is taken by value because the coroutine outlives the call that starts it;
  // a reference parameter would dangle after the first suspension.
  constexpr std::chrono::seconds kPeriod{60};
  for (;;) {
    auto told = co_await actor.tell(LogCrdtSyncMetrics{});
    if (!told) co_return;
    co_await runtime::sleep_for(kPeriod);
  }
}

}  // namespace

DocumentInitError read_error_dialog(const shw_file::ReadShwFileError& error) {
  using Kind = shw_file::ReadShwFileError::Kind;
  switch (error.kind) {
    case Kind::Io:
      // A refused permission arrives as an ordinary Io error, so it is picked out by its detail
      // before the general text is used.
      if (is_not_permitted(error.detail)) return {"File Permission Denied", kPermissionText};
      return {"File Read Error", "Failed to read file: " + error.detail};
    case Kind::Parse:
      return {"File Parse Error", kCorruptText};
    case Kind::NewerSchemaVersion:
      // For this kind `detail` holds the schema version, not a message, and is formatted before it
      // is shown.
      return {"App Update Required", "This file was created with a newer version of Orvelle (Version " +
                                         file_struct::format_schema_version(error.detail) +
                                         " or greater). Please update your app to open this file."};
  }
  // Reached by a kind without a case above; the switch has no default.
  return {"File Read Error", error.text()};
}

DocumentInitError construction_error_dialog(const NewDocumentInstanceActorError& error) {
  switch (error.kind) {
    case Error::Kind::Window:
      return {"Window Creation Error", "Failed to create document window: " + error.cause};
    case Error::Kind::InitCrdtDoc:
      return {"Document Initialization Error", "Failed to initialize document data: " + error.cause};
    case Error::Kind::CollaborationImport:
      return {"Collaboration Initialization Error", "Failed to import collaboration data: " + error.cause};
    case Error::Kind::DeserializeShow:
      return {"Document Initialization Error", "The document could not be read: " + error.cause};
    // Takes the general text below. When a show file is opened, read failures have already become
    // dialogs before anything is built.
    case Error::Kind::ReadShwFile:
      break;
  }
  return {"File Read Error", error.text()};
}

// Renames the default user's entry to the local user. For "Ann", the settings under "__default__"
// move to "Ann", who also becomes the default username; without a username the default show is
// returned untouched.
file_struct::ShowFile default_show_file_for_new_document(const std::optional<std::string>& username) {
  file_struct::ShowFile show;
  if (!username) return show;
  auto& users = show.user_settings_by_username;
  file_struct::UserSettings settings;
  if (auto entry = users.find(std::string(file_struct::kDefaultUserName)); entry != users.end()) {
    // Moved out before the erase, which would destroy them, and inserted again only after it. That
    // order also works when the username is itself "__default__". If there was no such entry, the
    // new user gets default-constructed settings.
    settings = std::move(entry->second);
    users.erase(entry);
  }
  show.default_username = *username;
  users.insert_or_assign(*username, std::move(settings));
  return show;
}

// g++ 12 at -O2 reports the coroutine frame's own operator delete as
// mismatched with its allocation here; the frame is allocated by the same
// class's operator new, so the report is false.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<util::Expected<global_state::DocumentRef, Error>> ShowDocumentFactory::build(DocumentParts parts) {
  // Until this succeeds no actor is running, so a failed build leaves nothing to stop.
  auto built = co_await DocumentInstanceActor::initialize_from_parts(context_, std::move(parts));
  if (!built) co_return util::unexpected(std::move(built.error()));
  auto actor = runtime::spawn_actor(actors_, std::move(**built));
  // Must come before the return: the task receives its own copy of the reference, which the next
  // line moves from.
  runtime::spawn(actors_, log_sync_metrics_every_minute(actor), "log sync metrics");
  co_return std::make_shared<DocumentActorHandle>(std::move(actor));
}
#pragma GCC diagnostic pop

runtime::Task<util::Expected<global_state::OpenedShow, DocumentInitError>> ShowDocumentFactory::open_show_file(
    std::int32_t number, std::filesystem::path path, global_state::FileReference file,
    global_state::RecentFiles recent_files) {
  // The script window's page loads while the file is read: the window itself
  // waits for the geometry stored in the show, the page's commands for the window.
  const std::string script_label =
      window_labels::to_string(window_labels::DocumentWindowLabelStruct{number, DocumentWindowType::Pdf});
  // The label is derived from the document number and the script window's type, so the number must
  // be the one the document is built with or the window will not match the prepared page.
  app::prepare_window_page(script_label, std::string(app::pages::kScript));
  auto opened = co_await open_show_file_read(number, std::move(path), std::move(file), std::move(recent_files));
  // A no-op once the window took the page.
  app::drop_prepared_page(script_label);
  // Failures come back as values, so the drop above runs for a failed read too and the prepared
  // page is not left behind.
  co_return opened;
}

runtime::Task<util::Expected<global_state::OpenedShow, DocumentInitError>> ShowDocumentFactory::open_show_file_read(
    std::int32_t number, std::filesystem::path path, global_state::FileReference file,
    global_state::RecentFiles recent_files) {
  // The global actor waits for this read before it opens anything else or
  // quits, so a file whose disk stops answering is given up after a while.
  logging::mark_start("show file read begins");
  // The closure owns a copy of the path: the wait can be given up while the read is still stuck,
  // and by then this coroutine may be gone. The path is also needed here later, for the dialogs
  // and the parts.
  auto read_file = [path] { return shw_file::read_shw_file(path); };
  auto result = co_await runtime::run_blocking_within(context_.blocking, kShowReadLimit, std::move(read_file));
  // Two results are nested. The outer one fails when the time limit passes, the inner one when the
  // reader itself reports an error; both dialogs name the file.
  if (!result) co_return util::unexpected(naming_file(slow_read_dialog(), path));
  auto& read = *result;
  if (!read) co_return util::unexpected(naming_file(read_error_dialog(read.error()), path));
  logging::mark_start("show file read and parsed");

  DocumentParts parts;
  parts.document_number = number;
  parts.recent_files = to_document_recent_files(recent_files);
  parts.show = std::move(read->show_file);
  parts.pdf_bytes = std::move(read->pdf_bytes);
  parts.file_path = path;
  parts.opened_file = file;
  parts.backend_data = read->backend_data;
  // Any schema version but this one is reported as older; files that are too new have an error
  // kind of their own. The flag goes back to the global actor beside the document.
  const bool older = read->schema_version != file_struct::FileSchemaVersion::V0_13_0;

  auto document = co_await build(std::move(parts));
  if (!document) co_return util::unexpected(construction_error_dialog(document.error()));
  logging::mark_start("show opened");
  co_return global_state::OpenedShow{std::move(*document), older};
}

runtime::Task<util::Expected<global_state::DocumentRef, DocumentInitError>> ShowDocumentFactory::new_from_pdf(
    std::int32_t number, global_state::Bytes pdf_data, std::optional<std::string> pdf_path,
    global_state::RecentFiles recent_files) {
  DocumentParts parts;
  parts.document_number = number;
  parts.recent_files = to_document_recent_files(recent_files);
  // Nothing is read from disk here: the show is the default one, named after the persistent
  // username, and the PDF's bytes come from the caller.
  parts.show = default_show_file_for_new_document(context_.persistent_username());
  parts.pdf_bytes = std::move(pdf_data);
  // Recorded as the source of the PDF, not as `file_path`, which stays unset because no show file
  // exists yet.
  if (pdf_path) parts.source_pdf_path = std::filesystem::path(*pdf_path);
  auto document = co_await build(std::move(parts));
  if (!document) co_return util::unexpected(construction_error_dialog(document.error()));
  co_return std::move(*document);
}

// The same false report as for `build` above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<util::Expected<global_state::DocumentRef, std::string>> ShowDocumentFactory::new_collaboration_client(
    std::int32_t number, global_state::Bytes pdf_data, global_state::Bytes show_snapshot,
    global_state::Bytes session_snapshot, std::string username, global_state::RecentFiles recent_files) {
  // Filled by position, so the order must follow the fields of `CollaborationClientParts`. The two
  // snapshots have the same type, and swapping them would still compile.
  CollaborationClientParts parts{number,
                                 to_document_recent_files(recent_files),
                                 std::move(pdf_data),
                                 std::move(show_snapshot),
                                 std::move(session_snapshot),
                                 std::move(username)};
  auto built = co_await DocumentInstanceActor::new_collaboration_client(context_, std::move(parts));
  // The caller expects plain text rather than a dialog, so the error is not passed through
  // `construction_error_dialog`.
  if (!built) co_return util::unexpected(built.error().text());
  auto actor = runtime::spawn_actor(actors_, std::move(**built));
  co_return std::make_shared<DocumentActorHandle>(std::move(actor));
}
#pragma GCC diagnostic pop

// Runs inside the global actor's handler: the opener is handed this
// document directly instead of looking it up through the global actor.
runtime::Task<void> ShowDocumentFactory::reopen_saved_windows(global_state::DocumentRef document,
                                                              std::int32_t number) {
  // Reopening is best effort: a reference without an actor of this layer, or an actor that does
  // not answer, ends it quietly and the document stays open.
  auto actor = document_actor_of(document);
  if (!actor) co_return;
  auto states = co_await actor->ask(GetDocumentWindowStates{});
  if (!states) co_return;
  // A copy, so the replaced lookup below affects these openings and not the handle that other
  // documents share.
  app::AppHandle app = context_.app;
  // The number is ignored because this copy is used for one document alone. The global actor is
  // still inside the handler awaiting this call, so a lookup that went through it could not be
  // answered.
  app.find_document = [found = open_document_of(*actor)](
                          std::int32_t) -> boost::asio::awaitable<std::optional<app::OpenDocument>> {
    co_return found;
  };
  for (const auto& [kind, state] : *states) {
    // The script window is opened with the document itself, so it is skipped even if saved as
    // open. The others open one after another, and a failure returned by one is dropped so that
    // the next is still tried.
    if (kind == DocumentWindowType::Pdf || !state.is_open) continue;
    (void)co_await document_windows::new_document_aux_window(app, number, kind);
  }
}

}  // namespace document_state
