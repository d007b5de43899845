/*
 * Turns calls from the rest of the application into messages to one document's actor, and gives
 * each new document the callbacks that lead back out. A lookup goes from the managed state to the
 * global actor, asks it for the registry entry of a number and unwraps the entry's handle into an
 * actor reference. The view handed to window openers is built on that same lookup. The managed
 * state is read again at each call, so a callback may be made before the global actor is there and
 * reports failure until then.
 */
#include "state/document/app_link.hpp"

#include <cstdlib>

#include "logging/log.hpp"
#include "runtime/actor_error.hpp"
#include "runtime/spawn.hpp"
#include "settings/setting_values.hpp"
#include "settings/settings_store.hpp"
#include "state/app_shell/managed_state.hpp"

namespace document_state {
namespace {

// Built on first use, so logging does not depend on the order in which static objects are
// initialised.
const logging::Target& log_target() {
  static const logging::Target target("orvelle::state::document");
  return target;
}

// ORVELLE_TEST_COLLABORATION_ADMISSION_SECONDS: tests that let a request to
// join go unanswered shorten the wait; releases never set it.
std::optional<std::chrono::seconds> admission_limit_for_tests() {
  const char* text = std::getenv("ORVELLE_TEST_COLLABORATION_ADMISSION_SECONDS");
  if (!text) return std::nullopt;
  // Text with no leading number reads as 0 and is ignored like a negative one: "5" gives five
  // seconds, "abc" leaves the usual limit.
  const int seconds = std::atoi(text);
  if (seconds <= 0) return std::nullopt;
  return std::chrono::seconds(seconds);
}

}  // namespace

using global_state::ActorResult;
using runtime::Unit;

runtime::Task<ActorResult<bool>> DocumentActorHandle::confirm_app_exit(bool restart) {
  co_return co_await actor_.ask(ConfirmAppExit{restart});
}

// Two distinct types share this name, one per namespace. Order and repeats are kept, and a status
// other than `exists` becomes `missing`.
RecentFiles to_document_recent_files(const global_state::RecentFiles& files) {
  RecentFiles converted;
  for (const auto& file : files) {
    converted.push_back({file.path, file.status == global_state::RecentFileStatus::exists ? RecentFileStatus::exists
                                                                                         : RecentFileStatus::missing});
  }
  return converted;
}

runtime::Task<ActorResult<Unit>> DocumentActorHandle::set_recent_files(global_state::RecentFiles files) {
  // Messages that own memory go into co_await as named variables (g++ 12).
  SetRecentFiles message{to_document_recent_files(files)};
  co_return co_await actor_.ask(std::move(message));
}

runtime::Task<ActorResult<std::optional<std::filesystem::path>>> DocumentActorHandle::file_path() {
  co_return co_await actor_.ask(GetFilePath{});
}

runtime::Task<ActorResult<Unit>> DocumentActorHandle::shutdown() { co_return co_await actor_.ask(Shutdown{}); }

// Two failures stay apart here: the outer result says whether the actor answered, the inner one
// carries the actor's own error text from setting the menu.
runtime::Task<ActorResult<util::Expected<Unit, std::string>>> DocumentActorHandle::set_window_menu(
    std::string label, global_state::RecentFiles recent_files, window_labels::DocumentWindowType kind) {
  SetWindowMenu message{std::move(label), std::move(recent_files), kind};
  co_return co_await actor_.ask(std::move(message));
}

runtime::Task<ActorResult<Unit>> DocumentActorHandle::restore_saved_osc_server_state() {
  co_return co_await actor_.ask(RestoreSavedOscServerState{});
}

// The cast yields null for an empty reference as well as for another kind of handle, so both give
// nothing. The result is a copy and does not depend on the handle staying alive.
std::optional<DocumentActorRef> document_actor_of(const global_state::DocumentRef& document) {
  if (const auto* handle = dynamic_cast<const DocumentActorHandle*>(document.get())) return handle->actor();
  return std::nullopt;
}

// Keeps the bare pointer, so `managed` must outlive the returned function. A null pointer is
// allowed and reads as a global actor that is not running.
FindDocument find_document_in(app_shell::ManagedState* managed) {
  return [managed](std::int32_t number) -> runtime::Task<util::Expected<DocumentActorRef, std::string>> {
    auto global = managed ? managed->global_state() : std::nullopt;
    if (!global) co_return util::unexpected(std::string(runtime::text(runtime::ActorError::NotRunning)));
    auto answer = co_await global->ask(global_state::GetDocumentInstanceActor{number});
    if (!answer) co_return util::unexpected(std::string(runtime::text(answer.error())));
    // The question was answered, but with the global actor's own error, which is passed on as it
    // stands. The check above covers a question that got no answer.
    if (!*answer) co_return util::unexpected(std::move(answer->error()));
    auto actor = document_actor_of(**answer);
    // An entry whose handle wraps no document actor counts as not found: for number 7 the text
    // ends in "ID 7".
    if (!actor) co_return util::unexpected("No document instance found for ID " + std::to_string(number));
    co_return std::move(*actor);
  };
}

namespace {

// A free coroutine rather than a lambda: its parameters are copied into its own frame, so they
// last until the spawned task ends, while a lambda's captures would go with the closure.
runtime::Task<void> add_recent_file_to(global_state::GlobalStateRef global, std::string path) {
  // Copies the path instead of moving it, because the error line below still needs it.
  global_state::AddRecentFile message{path};
  auto told = co_await global.tell(std::move(message));
  if (!told) log_target().error("The saved file {} was not added to the recent files: {}", path, runtime::text(told.error()));
}

}  // namespace

// Each closure holds its own copy of the actor reference. The coroutines read that copy from the
// closure, not from their own frame, so the `OpenDocument` must stay alive until the awaitables it
// returned have finished.
app::OpenDocument open_document_of(DocumentActorRef actor) {
  app::OpenDocument document;
  document.window_state =
      [actor](window_labels::DocumentWindowType kind) -> boost::asio::awaitable<std::optional<DocumentWindowState>> {
    auto state = co_await actor.ask(GetDocumentWindowState{kind});
    // No answer and an answer without a state both end as nothing; the caller cannot tell them
    // apart.
    co_return state ? *state : std::nullopt;
  };
  document.widgets_title = [actor]() -> boost::asio::awaitable<std::optional<std::string>> {
    auto title = co_await actor.ask(GetWidgetsWindowTitle{});
    if (!title) co_return std::nullopt;
    co_return *title;
  };
  document.request_close_window = [actor](const std::string& label) -> boost::asio::awaitable<bool> {
    RequestCloseWindow message{label};
    auto told = co_await actor.tell(std::move(message));
    // True means only that the message was handed over. The actor decides afterwards, and the
    // window may well stay open.
    co_return told.has_value();
  };
  document.save_in_progress = [actor]() -> boost::asio::awaitable<std::optional<bool>> {
    auto running = co_await actor.ask(GetSaveInProgress{});
    // Nothing means the document did not answer, which differs from false, an answer that no save
    // is running.
    if (!running) co_return std::nullopt;
    co_return *running;
  };
  return document;
}

// The user's cache folder, then the system's temporary folders (those held
// in memory are passed over when the PDF is kept).
std::vector<std::filesystem::path> script_pdf_folders(const std::filesystem::path& cache_folder) {
  std::vector<std::filesystem::path> folders{cache_folder, "/var/tmp"};
  std::error_code error;
  // The overload with an error code reports failure without throwing; the list then simply ends
  // after the two fixed places. A folder that matches an earlier one is listed twice.
  auto temporary = std::filesystem::temp_directory_path(error);
  if (!error) folders.push_back(std::move(temporary));
  return folders;
}

app::FindOpenDocument find_open_document_in(app_shell::ManagedState* managed) {
  // The lookup is made once and kept in the closure, which must therefore outlive each call still
  // running. The lookup's error text is dropped: callers learn only that there is no such
  // document.
  return [find = find_document_in(managed)](
             std::int32_t number) -> boost::asio::awaitable<std::optional<app::OpenDocument>> {
    auto actor = co_await find(number);
    if (!actor) co_return std::nullopt;
    co_return open_document_of(*actor);
  };
}

// Fields not set here, such as the collaboration's listening address and the clock, keep the
// defaults of `DocumentContext`. The closures hold `managed` and `settings` as bare pointers but
// share ownership of `services`.
DocumentContext app_document_context(const app::AppHandle& app, runtime::Executor blocking,
                                     app_shell::ManagedState* managed, settings::SettingsStore* settings,
                                     std::shared_ptr<global_state::AppServices> services,
                                     const std::filesystem::path& cache_folder) {
  DocumentContext context;
  context.app = app;
  context.blocking = std::move(blocking);
  context.script_pdf_places.folders = script_pdf_folders(cache_folder);
  context.find_document = find_document_in(managed);
  context.collaboration_admission = admission_limit_for_tests();
  context.persistent_username = [settings]() -> std::optional<std::string> {
    if (!settings) return std::nullopt;
    auto file = settings->open();
    // A store that cannot be opened counts as having no name, just like a missing store.
    if (!file) return std::nullopt;
    return settings::read_username((*file)->get(settings::PersistentStoreKey::Username));
  };
  // The saving document must not wait on the global actor (which may be
  // asking it something), so a task of its own waits for room in the mailbox.
  context.add_recent_file = [managed, executor = app.executor](std::string path) {
    auto global = managed ? managed->global_state() : std::nullopt;
    // Without a global actor the path is dropped silently; the save itself is not affected.
    if (!global) return;
    runtime::spawn(executor, add_recent_file_to(*global, std::move(path)), "add recent file");
  };
  // Told, not asked: closing asks this document to shut down, which it can
  // only answer once the handler that asked for the close has finished.
  context.finalize_close = [managed](std::int32_t number) -> runtime::Task<util::Expected<Unit, std::string>> {
    auto global = managed ? managed->global_state() : std::nullopt;
    if (!global) co_return util::unexpected(std::string(runtime::text(runtime::ActorError::NotRunning)));
    auto told = co_await global->tell(global_state::FinalizeCloseDocumentInstance{number});
    if (!told) co_return util::unexpected(std::string(runtime::text(told.error())));
    // Success says that the request was delivered, not that the document has closed.
    co_return Unit{};
  };
  context.focused_window = [services]() -> runtime::Task<std::optional<std::string>> {
    if (!services) co_return std::nullopt;
    co_return co_await services->focused_window_label();
  };
  return context;
}

}  // namespace document_state
