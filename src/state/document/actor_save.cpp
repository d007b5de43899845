// Saving a show: the write through the atomic show-file writer, the save
// dialog and what happens when it closes, and the save guard.
#include <functional>

#include <boost/asio/post.hpp>

#include "app/await_callback.hpp"
#include "dialogues/message_dialogs.hpp"
#include "dialogues/popup_messages.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "logging/stage_marks.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "runtime/blocking.hpp"
#include "runtime/spawn.hpp"
#include "shw_file/write_shw_file.hpp"
#include "state/document/file_errors.hpp"
#include "state/document/instance_actor.hpp"
#include "util/utf8.hpp"

namespace document_state {

namespace {

struct WriteFailure {
  std::string text;
  bool not_permitted = false;  // the operating system refused the operation (EPERM)
};

// Nothing on success (the blocking pool needs a result it can default).
std::optional<WriteFailure> write_show_to_disk(const std::filesystem::path& path, const shw_file::ShwFileToWrite& file,
                                               const std::string& version, shw_file::FormerFile& former) {
  auto error = shw_file::write_shw_file(path, file, version, &former);
  if (!error) return std::nullopt;
  return WriteFailure{error->text(),
                      error->kind == shw_file::WriteShwFileError::Kind::Io && is_not_permitted(error->detail)};
}

// "untitled" when the path is not UTF-8, as the page expects text.
std::string path_text(const std::filesystem::path& path) {
  std::string text = path.string();
  return util::is_valid_utf8(text) ? text : std::string("untitled");
}


// What a save dialog carries from the moment it opens until it closes.
struct SaveDialogAnswer {
  app::AppHandle app;
  runtime::WeakActorRef<DocumentInstanceActor> document;
  std::string script_label;
  ShowFile show;
  std::optional<Bytes> pdf;
  std::int32_t document_number = 0;
  std::optional<std::string> chosen;
};

// The follow-up goes to the very actor that opened the dialog, never to a
// later document that reused its number; when it is gone, the user is told.
runtime::Task<void> finish_save_dialog(std::shared_ptr<SaveDialogAnswer> answer) {
  auto actor = answer->document.lock();
  if (!answer->chosen) {
    if (actor) (void)co_await actor->ask(ClearSaveInProgress{});
    co_return;
  }
  if (!actor) {
    const GetDocumentInstanceActorError gone{"No document instance found for ID " +
                                             std::to_string(answer->document_number)};
    dialogues::emit_failure_message(answer->app, answer->script_label, gone.text());
    co_return;
  }
  std::filesystem::path path(*answer->chosen);
  ensure_shw_extension(path);
  SaveShwFile save{std::move(answer->show), std::move(answer->pdf), std::move(path)};
  (void)co_await actor->ask(std::move(save));
}

}  // namespace

// g++ 12 at -O2 reports the coroutine frame's own operator delete as
// mismatched with its allocation here; the frame is allocated by the same
// class's operator new, so the report is false.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<util::Expected<std::filesystem::path, std::string>> DocumentInstanceActor::handle(SaveShwFile message) {
  const auto path = message.target ? message.target : paths_.file_path;
  if (!path) {
    co_await open_save_dialog(std::move(message.show), std::move(message.pdf));
    co_return util::unexpected(std::string(kSaveLocationRequired));
  }
  // The PDF the page sent (it changed it), else the one the document keeps.
  SharedPdf pdf = message.pdf ? shw_file::ScriptPdf::keep(std::move(*message.pdf)) : pdf_;
  const uint64_t size = pdf->size();
  logging::mark_stage("actor: save taken", size);
  co_await snapshot_live_window_states();
  logging::mark_stage("actor: window states read", size);
  set_document_window_states_on_show_file(message.show, window_states_);
  const std::string version = context_.app.context->package.version_text;
  shw_file::FormerFile former;
  auto write = [&path, &message, &pdf, &version, &former, size, this] {
    auto failure =
        write_show_to_disk(*path, {message.show, shw_file::PdfSource::of(*pdf), backend_data_}, version, former);
    logging::mark_stage("actor: show file written", size);
    return failure;
  };
  // The file holds what the page sent. When the core already holds other
  // content (edits the page had not yet seen), the document is not saved.
  // Both sides stay as they are until this handler ends (the actor takes no
  // other message meanwhile), so they are compared while the disk works.
  auto compare = [&message, size, this] {
    auto core_show = show_file_from_doc_json(show_doc_->to_json());
    const bool matches = core_show && !persisted_show_file_changed(message.show, *core_show);
    logging::mark_stage("actor: saved content compared", size);
    return matches;
  };
  std::optional<WriteFailure> failure;
  bool matches = false;
  std::function<void()> writing = [&failure, &write] { failure = write(); };
  std::function<void()> comparing = [&matches, &compare] { matches = compare(); };
  co_await runtime::run_blocking_together(context_.blocking, std::move(writing), std::move(comparing));
  // The replaced file's blocks are freed on the pool, off the save's way.
  boost::asio::post(context_.blocking, [former = std::move(former)]() mutable { former.release(); });
  if (failure) {
    save_in_progress_ = false;
    co_await report_save_failure(failure->text, failure->not_permitted, path->parent_path());
    co_return util::unexpected(std::move(failure->text));
  }

  paths_.file_path = *path;
  // The PDF written is the document's now: the viewer reads it, a later
  // save writes it, and a client joining later receives it.
  if (pdf != pdf_) keep_pdf(std::move(pdf));
  co_await set_saved_status(matches);
  if (!matches) written_while_diverged_ = std::move(message.show);
  const std::string label = script_label();
  if (co_await window_exists(label)) {
    nlohmann::ordered_json payload{{"filePath", path_text(*path)}, {"fileName", file_name_of(*path)}};
    (void)events::emit_event_to(*context_.app.events, label, events::AppEvent::SaveSuccess, payload);
  }
  save_in_progress_ = false;
  context_.add_recent_file(lossy_utf8(path->string()));
  logging::mark_stage("actor: saved", size);
  co_return *path;
}
#pragma GCC diagnostic pop

runtime::Task<void> DocumentInstanceActor::handle(SaveAsShwFile message) {
  co_await open_save_dialog(std::move(message.show), std::move(message.pdf));
}

runtime::Task<void> DocumentInstanceActor::report_save_failure(const std::string& text, bool not_permitted,
                                                               const std::filesystem::path& folder) {
  if (not_permitted) {
    dialogues::macos_folder_access_denied_message(context_.app, script_label(), lossy_utf8(folder.string()));
    co_return;
  }
  const std::string label = script_label();
  if (co_await window_exists(label)) dialogues::emit_failure_message(context_.app, label, text);
}

void DocumentInstanceActor::release_save_guard_later() {
  auto release = [](runtime::WeakActorRef<DocumentInstanceActor> self) -> runtime::Task<void> {
    if (auto actor = self.lock()) (void)co_await actor->ask(ClearSaveInProgress{});
  };
  runtime::spawn(context_.app.executor, release(self_), "release the save guard");
}

runtime::Task<void> DocumentInstanceActor::open_save_dialog(ShowFile show, std::optional<Bytes> pdf) {
  const std::string label = script_label();
  if (!co_await window_exists(label)) {
    // Nothing to attach the dialog to: the show is dropped, and the guard a
    // Save As took is given back rather than kept for good.
    save_in_progress_ = false;
    co_return;
  }
  const SaveDialogSuggestion suggestion = save_dialog_suggestion(paths_);
  app::FileDialog dialog;
  dialog.file_name = suggestion.file_name;
  if (suggestion.folder) dialog.directory = suggestion.folder->string();
  dialog.parent_label = label;

  // The answer comes later, on the desktop's thread; the actor goes on.
  auto pending = std::make_shared<SaveDialogAnswer>(
      SaveDialogAnswer{context_.app, self_, label, std::move(show), std::move(pdf), document_number_, std::nullopt});
  auto on_answer = [pending](std::optional<std::string> chosen) {
    pending->chosen = std::move(chosen);
    runtime::spawn(pending->app.executor, finish_save_dialog(pending), "finish the save dialog");
  };
  context_.app.desktop->pick_save_path(std::move(dialog), std::move(on_answer));
}

}  // namespace document_state
