/*
 * Opens, lists, deletes, reveals and writes files for a page. Opening goes through the global
 * state actor, and once a new document exists the asking window is told to close. Pickers and the
 * PDF export answer the page at once and finish in tasks of their own, so their outcome reaches
 * the user as dialogs or events, not as the command's answer. Text saves write straight to paths
 * the user has chosen in this run and ask for a place otherwise. File writes run on the blocking
 * pool.
 */
#include "commands/file_commands.hpp"

#include <mutex>
#include <set>
#include <system_error>

#include "app/await_callback.hpp"
#include "commands/document_road.hpp"
#include "dialogues/message_dialogs.hpp"
#include "dialogues/open_show_file_dialogue.hpp"
#include "dialogues/popup_messages.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "runtime/actor_error.hpp"
#include "runtime/blocking.hpp"
#include "runtime/spawn.hpp"
#include "shw_file/file_io.hpp"
#include "state/app_shell/managed_state.hpp"
#include "state/document/app_link.hpp"
#include "state/file_utils/file_names.hpp"

namespace commands {
namespace {

namespace fs = std::filesystem;

// `paths` is read and written only with `mutex` held, since commands may run on different threads.
struct ChosenSavePaths {
  std::mutex mutex;
  std::set<std::string> paths;
};

// A function-local static is created on first use, safely even from several threads, and lasts
// until the program ends; entries are never removed, so a choice counts for the whole run.
ChosenSavePaths& chosen_save_paths() {
  static ChosenSavePaths chosen;
  return chosen;
}

std::string actor_text(runtime::ActorError error) { return std::string(runtime::text(error)); }

// Asks the global actor to open the file; a new document asks the window
// that asked to close. The error is the actor library's text.
boost::asio::awaitable<util::Expected<std::monostate, std::string>> open_for_window(
    const app::AppHandle& app, app_shell::ManagedState* managed, const std::string& window, std::string path) {
  // Missing managed state and a missing global actor both end in the same text as an actor that
  // has stopped.
  auto global = managed ? managed->global_state() : std::nullopt;
  if (!global) co_return util::unexpected(actor_text(runtime::ActorError::NotRunning));
  // Named: g++ 12 destroys a temporary of a co_await expression twice.
  global_state::InitializeDocumentInstanceActor message{window, fs::path(std::move(path))};
  auto opened = co_await global->ask(std::move(message));
  if (!opened) co_return util::unexpected(actor_text(opened.error()));
  // The reply tells whether a new document was made; when it is false, the asking window stays
  // open.
  if (*opened) ask_window_to_close(app, managed, window);
  co_return std::monostate{};
}

// What a picker hands the chosen file to: the opening runs later in a task of
// its own for the calling window (nothing happens when the user cancelled).
std::function<void(std::optional<std::string>)> open_picked_file(const CommandCall& call, std::string failure_prefix) {
  // Everything is captured by value because the picker calls back after the command has returned
  // and its `call` is gone. `app` and `managed` are bare pointers and must outlive the dialog and
  // the task.
  return [app = call.app, managed = call.managed, window = call.window_label,
          prefix = std::move(failure_prefix)](std::optional<std::string> path) {
    if (!path) return;
    // This coroutine lambda captures nothing on purpose: its parameters are copied into the
    // coroutine frame, while captures would stay in the closure, which is destroyed before the
    // spawned task ends.
    auto open = [](const app::AppHandle* app, app_shell::ManagedState* managed, std::string window, std::string path,
                   std::string prefix) -> runtime::Task<void> {
      auto opened = co_await open_for_window(*app, managed, window, std::move(path));
      // The command was answered long ago, so a dialog in the calling window is the only way left
      // to report the failure.
      if (!opened) dialogues::error_message(*app, prefix + opened.error(), window);
    };
    runtime::spawn(app->executor, open(app, managed, window, std::move(*path), prefix), "open picked file");
  };
}

// The page's bytes replace the file whole (a temporary file, then a rename).
boost::asio::awaitable<util::Expected<std::monostate, std::string>> write_file(const app::AppHandle& app,
                                                                               std::string path, std::string bytes) {
  // Wrapped: the blocking pool needs a result it can default. By reference:
  // g++ 12 destroys what the blocking lambda owns twice.
  auto write = [&path, &bytes] {
    return std::optional(shw_file::replace_file(path, bytes));
  };
  // The lambda's references stay valid because this coroutine, which owns `path` and `bytes`, is
  // suspended until the write has finished. The star unwraps the optional and leaves the write's
  // own result, error included.
  co_return *co_await runtime::run_blocking(app::blocking_pool(app), std::move(write));
}

// Turns the callback of the save dialog into something to await; nothing comes back when the user
// cancels. `dialog` is captured by reference, which holds as this frame waits for the callback.
boost::asio::awaitable<std::optional<std::string>> ask_save_path(const app::AppHandle& app, app::FileDialog dialog) {
  co_return co_await app::await_callback<std::optional<std::string>>(
      [&app, &dialog](auto done) { app.desktop->pick_save_path(std::move(dialog), std::move(done)); });
}

}  // namespace

void remember_chosen_save_path(const std::string& path) {
  auto& chosen = chosen_save_paths();
  std::lock_guard lock(chosen.mutex);
  chosen.paths.insert(path);
}

// Compares the text exactly, without normalising: after "/a/b.txt" was remembered, "/a/./b.txt"
// does not match although it names the same file.
bool was_chosen_save_path(const std::string& path) {
  auto& chosen = chosen_save_paths();
  std::lock_guard lock(chosen.mutex);
  return chosen.paths.contains(path);
}

std::string pdf_name_for_show(std::string name) {
  constexpr std::string_view shw = ".shw";
  if (!name.ends_with(shw)) return name;
  // Both extensions are 4 characters long, so replacing keeps the length and `at + 4` continues
  // just behind the new ".pdf". Every occurrence changes, not only the last: "act.shw" gives
  // "act.pdf" and "a.shw.shw" gives "a.pdf.pdf". A name that does not end in ".shw" was returned
  // unchanged above.
  for (auto at = name.find(shw); at != std::string::npos; at = name.find(shw, at + 4)) name.replace(at, 4, ".pdf");
  return name;
}

std::string with_pdf_extension(const std::string& path) {
  fs::path chosen(path);
  // The comparison is case-sensitive and an existing extension is replaced, not kept: "act" and
  // "act.txt" both give "act.pdf", and "act.PDF" becomes "act.pdf" too.
  if (chosen.extension() != ".pdf") chosen.replace_extension("pdf");
  return chosen.string();
}

boost::asio::awaitable<CommandResult> new_window_open_file(CommandCall call) {
  // Only shows the dialog; the null answer does not mean that a file was chosen or opened.
  dialogues::open_show_file_dialogue(*call.app, open_picked_file(call, ""), call.window_label);
  co_return Json(nullptr);
}

boost::asio::awaitable<CommandResult> new_blank_file(CommandCall call) {
  // The chosen PDF takes the same road as a show file, through `open_picked_file`; only the filter
  // and the failure prefix differ.
  call.app->desktop->pick_file(
      app::FileDialog{"Pick a PDF file script for your show", {{"PDF", {"pdf"}}}, {}, {}, call.window_label},
      open_picked_file(call, "Failed to send initialize message: "));
  co_return Json(nullptr);
}

boost::asio::awaitable<CommandResult> new_window_with_file(CommandCall call) {
  auto file = call.args.optional_text("file");
  // No file given is not an error: nothing is opened and the page gets null.
  if (!file) co_return Json(nullptr);
  auto opened = co_await open_for_window(*call.app, call.managed, call.window_label, std::move(*file));
  if (!opened) co_return command_failure(std::move(opened.error()));
  co_return Json(nullptr);
}

boost::asio::awaitable<CommandResult> get_recent_file_paths(CommandCall call) {
  auto global = global_state_of(call);
  // A list that cannot be fetched is answered with null, not with a failure, so the page has to
  // accept null in place of a list.
  if (!global) co_return Json(nullptr);
  auto files = co_await global->ask(global_state::GetRecentFilePaths{});
  if (!files) co_return Json(nullptr);
  co_return global_state::to_json(*files);
}

namespace {

// `call` is only borrowed; both callers await this coroutine, so theirs outlives it.
boost::asio::awaitable<CommandResult> remove_recent_entry(const CommandCall& call, std::string path) {
  auto global = global_state_of(call);
  if (!global) co_return command_failure(actor_text(runtime::ActorError::NotRunning));
  global_state::RemoveRecentFile message{std::move(path)};
  auto removed = co_await global->ask(std::move(message));
  if (!removed) co_return command_failure(actor_text(removed.error()));
  co_return Json(nullptr);
}

}  // namespace

boost::asio::awaitable<CommandResult> remove_recent_file_entry_command(CommandCall call) {
  co_return co_await remove_recent_entry(call, call.args.text("path"));
}

// Only an entry of the recent-file list is deleted, and only a file: a page
// cannot use this command to remove anything else.
boost::asio::awaitable<CommandResult> delete_recent_file_command(CommandCall call) {
  const std::string path = call.args.text("path");
  auto global = global_state_of(call);
  if (!global) co_return command_failure(actor_text(runtime::ActorError::NotRunning));
  auto listed = co_await global->ask(global_state::GetRecentFilePaths{});
  if (!listed) co_return command_failure(actor_text(listed.error()));
  // The path must equal a listed one character for character; this runs before the disk is
  // touched.
  const bool in_list = std::any_of(listed->begin(), listed->end(), [&](const auto& f) { return f.path == path; });
  if (!in_list) co_return command_failure("Only files in the recent files list can be deleted.");
  std::error_code error;
  // `symlink_status` does not follow links, so a listed path that is now a symbolic link is
  // refused as not a regular file, and its target stays untouched.
  const auto status = fs::symlink_status(path, error);
  if (!error && fs::exists(status)) {
    if (!fs::is_regular_file(status)) co_return command_failure("Only files can be deleted from the recent files list.");
    // `remove` returns false without an error when the file has vanished since the check; that
    // counts as done. A real error stops here, so the entry stays in the list.
    if (!fs::remove(path, error) && error) co_return command_failure(error.message());
  }
  // Also reached when the file no longer exists, so a stale entry can still be cleared.
  co_return co_await remove_recent_entry(call, path);
}

boost::asio::awaitable<CommandResult> reveal_recent_file_in_folder_command(CommandCall call) {
  const std::string path = call.args.text("path");
  std::error_code error;
  // This overload returns false on an error as well, so a path that cannot be examined gets the
  // same text as a missing one.
  if (!fs::exists(path, error)) co_return command_failure("The file at " + path + " could not be found.");
  // Resolves links and relative parts, so the folder that opens is the one holding the real file.
  const auto canonical = fs::canonical(path, error);
  if (error) co_return command_failure(error.message());
  // Capturing by reference is fine here, since this coroutine stays suspended until `done` is
  // called.
  auto opened = co_await app::await_callback<util::Expected<bool, std::string>>([&](auto done) {
    call.app->desktop->open_url("file://" + canonical.parent_path().string(), std::move(done));
  });
  if (!opened) co_return command_failure(opened.error());
  co_return Json(nullptr);
}

boost::asio::awaitable<CommandResult> save_string(CommandCall call) {
  std::string path = call.args.text("filePath");
  // A page may write without asking only to a path remembered by `remember_chosen_save_path`; any
  // other path is just a suggestion for the dialog.
  if (!was_chosen_save_path(path)) {
    // Not chosen by the user in this run: the user confirms the place first.
    fs::path suggested(path);
    app::FileDialog dialog{"Save", {}, suggested.parent_path().string(), suggested.filename().string(),
                           call.window_label};
    auto chosen = co_await ask_save_path(*call.app, std::move(dialog));
    // A cancelled dialog answers null like a finished save, so only the `SaveSuccess` event tells
    // the page that something was written.
    if (!chosen) co_return Json(nullptr);
    path = *chosen;
  }
  std::string text = call.args.text("string");
  auto written = co_await write_file(*call.app, path, std::move(text));
  if (!written) co_return command_failure(std::move(written.error()));
  // Reports the path actually written, which may differ from the one the page asked for.
  Json success = {{"filePath", path}, {"fileName", file_utils::get_file_name_from_path(path)}};
  auto sent = events::emit_event_to(*call.app->events, call.window_label, events::AppEvent::SaveSuccess, success);
  // The file is already on disk at this point; this failure concerns only the event.
  if (!sent) co_return command_failure_from(sent.error());
  co_return Json(nullptr);
}

namespace {

// Runs as a spawned task after the command has returned, so it owns its window label, bytes and
// document reference instead of borrowing them from the call.
runtime::Task<void> export_pdf(const app::AppHandle* app, std::string window, Bytes data,
                               std::optional<document_state::DocumentActorRef> document) {
  app::FileDialog dialog{"", {}, {}, {}, window};
  if (document) {
    auto saved_at = co_await document->ask(document_state::GetFilePath{});
    // The dialog starts in the show's folder under a name derived from it. If the ask fails or the
    // document has no path yet, both fields stay empty and the export goes on.
    if (saved_at && *saved_at) {
      dialog.directory = (*saved_at)->parent_path().string();
      dialog.file_name = pdf_name_for_show(file_utils::get_file_name_from_path(**saved_at));
    }
  }
  auto chosen = co_await ask_save_path(*app, std::move(dialog));
  if (!chosen) co_return;
  // Applied after the dialog, so the file ends in ".pdf" whatever the user typed.
  std::string target = with_pdf_extension(*chosen);
  std::string bytes(data.begin(), data.end());
  auto written = co_await write_file(*app, std::move(target), std::move(bytes));
  if (!written) {
    dialogues::emit_failure_message(*app, window, written.error());
    co_return;
  }
  (void)events::emit_event_to(*app->events, window, events::AppEvent::SuccessMessage, Json("Export Success!"));
}

}  // namespace

boost::asio::awaitable<CommandResult> save_pdf_file(CommandCall call) {
  auto number = document_number_in_label(call);
  if (!number) co_return command_failure(std::move(number.error()));
  auto found = co_await document_number_road(call, *number);
  std::optional<document_state::DocumentActorRef> document;
  // A failed lookup does not stop the export, because the document only supplies suggestions for
  // the dialog; a label without a document number, however, was refused above.
  if (found) document = *found;
  // The null answer below follows at once; success or failure of the export reaches the window
  // later as an event.
  runtime::spawn(call.app->executor,
                 export_pdf(call.app, call.window_label, call.args.take_bytes("data"), std::move(document)),
                 "export PDF");
  co_return Json(nullptr);
}

// Synchronous: it only shows the dialog; what the answer does runs later in a task.
CommandResult corrupted_pdf_message(CommandCall& call) {
  app::MessageDialog dialog;
  dialog.title = "PDF Open Error";
  dialog.message = "This file is corrupted and cannot be opened.";
  dialog.ok_label = "Close Window";
  dialog.parent_label = call.window_label;
  // Copied out because the dialog's callback runs after `call` is gone.
  const app::AppHandle* app = call.app;
  // Marked saved first, so that closing the window asks nothing; the close
  // then takes the ordinary road of the document's windows.
  app->desktop->show_message(std::move(dialog), [app, managed = call.managed, window = call.window_label](bool confirmed) {
    // Captures nothing, for the same reason as the lambda in `open_picked_file`: the values must
    // live in the coroutine frame, not in a closure that ends first.
    auto mark_saved_and_close = [](app_shell::ManagedState* managed, std::string window, bool close) -> runtime::Task<void> {
      auto actor = co_await document_state::get_document_instance_actor_from_window(
          document_state::find_document_in(managed), window);
      if (!actor) co_return;
      (void)co_await actor->ask(document_state::SetSavedStatus{true});
      // `close` carries the user's answer and decides only about the window; the saved mark is set
      // either way.
      if (!close) co_return;
      document_state::RequestCloseWindow request{window};
      (void)co_await actor->tell(std::move(request));
    };
    runtime::spawn(app->executor, mark_saved_and_close(managed, window, confirmed), "close unreadable document");
  });
  return Json(nullptr);
}

}  // namespace commands
