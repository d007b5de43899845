// The registry of open documents: opening, finding and closing them.
#include <array>

#include "pdf_import/pending_import.hpp"
#include "runtime/actor_error.hpp"
#include "state/document/names.hpp"
#include "state/file_utils/ascii_case.hpp"
#include "state/global_state/global_state_actor.hpp"

namespace global_state {
namespace {

using window_labels::DocumentWindowType;

constexpr const char* kOlderSchemaNotice =
    "This file was created with an older version of Orvelle. It will be updated to the current format when you save.";

// Closing a document walks this list, so a window kind left out of it would keep its window on
// screen after its document has gone.
constexpr std::array<DocumentWindowType, 4> kWindowKinds{DocumentWindowType::Pdf, DocumentWindowType::Widgets,
                                                         DocumentWindowType::OscLog,
                                                         DocumentWindowType::OutgoingOscLog};

std::string window_label(std::int32_t number, DocumentWindowType kind) {
  return window_labels::to_string(window_labels::DocumentWindowLabelStruct{number, kind});
}

// Paths compared component by component: "a//b" and "a/./b" equal "a/b";
// letter case counts and links are not followed.
std::vector<std::string> components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& element : path) {
    const auto& text = element.native();
    // A trailing slash yields an empty last element, so "a/b/" also equals "a/b". A ".." is kept,
    // so "a/c/../b" does not equal "a/b" here.
    if (!text.empty() && text != ".") parts.push_back(text);
  }
  return parts;
}

// The same file on disk (device and inode), whatever path names it: a link,
// another spelling of the folder. Unreadable paths are not the same file.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  // The overload with an error code does not throw; a path that does not exist gives false.
  return std::filesystem::equivalent(a, b, error) && !error;
}

enum class FileKind { Show, Pdf, Other };

// Goes by the extension alone and never looks into the file. The extension includes its dot, so
// "a.SHW" gives ".SHW" and matches after the dot is cut. A name without an extension, or one
// ending in a bare dot, has fewer than two characters there and is Other.
FileKind kind_of(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension.size() < 2) return FileKind::Other;
  const std::string_view bare = std::string_view(extension).substr(1);
  if (file_utils::ascii_iequals(bare, "shw")) return FileKind::Show;
  if (file_utils::ascii_iequals(bare, "pdf")) return FileKind::Pdf;
  return FileKind::Other;
}

DocumentInitError window_creation_error(const std::string& cause) {
  return {"Window Creation Error", "Failed to create document window: " + cause};
}

}  // namespace

util::Expected<DocumentRef, std::string> GlobalStateActor::handle(GetDocumentInstanceActor message) const {
  auto found = document_instances_.find(message.document_number);
  if (found == document_instances_.end()) {
    return util::unexpected("No document instance found for ID " + std::to_string(message.document_number));
  }
  return found->second;
}

std::vector<std::int32_t> GlobalStateActor::handle(GetAllDocumentInstanceIds) const {
  std::vector<std::int32_t> numbers;
  for (const auto& [number, document] : document_instances_) numbers.push_back(number);
  return numbers;
}

Task<void> GlobalStateActor::handle(FinalizeCloseDocumentInstance message) {
  co_await close_document_instance(message.document_number);
}

// Takes down the windows first, then shuts the document down, and only then drops it from the
// registry and stops its actor. A window that cannot be destroyed is reported and the rest goes
// on. A failed shutdown ends the work early: the document stays registered, its number stays taken
// and its actor is not stopped. An unknown number still has its window labels tried, then nothing
// more happens.
Task<void> GlobalStateActor::close_document_instance(std::int32_t number) {
  for (const auto kind : kWindowKinds) {
    const std::string label = window_label(number, kind);
    auto destroyed = co_await deps_.services->destroy_window(label);
    if (!destroyed) {
      co_await deps_.services->error_message_report("Failed to close document window " + label + ": " +
                                                    destroyed.error());
    }
  }
  auto found = document_instances_.find(number);
  if (found == document_instances_.end()) co_return;
  // This reference keeps the document alive across the wait and after the registry entry is
  // erased, so that it can still be stopped below.
  DocumentRef document = found->second;
  auto shut_down = co_await document->shutdown();
  if (!shut_down) {
    co_await deps_.services->error_message_report("Failed to terminate document actor: " +
                                                  std::string(runtime::text(shut_down.error())));
    co_return;
  }
  // Erased by number, not through the iterator found before the wait, which would be invalid if
  // the entry had been removed meanwhile.
  document_instances_.erase(number);
  document->stop();
}

std::int32_t GlobalStateActor::smallest_free_number() const {
  // Numbers of closed documents are used again: with 1, 2 and 4 open the result is 3, and with
  // none open it is 1.
  std::int32_t number = 1;
  while (document_instances_.contains(number)) ++number;
  return number;
}

// Answers the number of the document whose show is saved at this file. A reference that names no
// local path counts as not open; the caller resolves it again and reports the failure itself.
Task<std::optional<std::int32_t>> GlobalStateActor::already_open(const FileReference& file) {
  auto path = to_local_path(file);
  if (!path) co_return std::nullopt;
  const auto wanted = components(*path);
  // Copied: documents may close while this handler waits on them.
  const auto documents = document_instances_;
  for (const auto& [number, document] : documents) {
    auto saved_at = co_await document->file_path();
    // The outer check skips a document that cannot be reached, the inner one a document that has
    // not been saved. Comparing the text first spares the disk lookup when the paths already
    // agree.
    if (saved_at && *saved_at && (components(**saved_at) == wanted || same_file(**saved_at, *path))) co_return number;
  }
  co_return std::nullopt;
}

Task<NewDocumentInstance> GlobalStateActor::register_document(std::int32_t number, DocumentRef document,
                                                              bool restore_osc) {
  // Entered before the waits below, so the number counts as taken and lookups find the document
  // while its windows reopen. The callers refresh the focused menu afterwards.
  document_instances_[number] = document;
  if (restore_osc) co_await document->restore_saved_osc_server_state();
  co_await deps_.documents->reopen_saved_windows(document, number);
  co_return NewDocumentInstance{number};
}

// An empty answer means that no document was created here: the file was already open and its
// window is brought forward, a PDF went to the import, or a dialog told the user what failed. Only
// a show file that opens reaches the registration at the end.
Task<std::optional<NewDocumentInstance>> GlobalStateActor::handle(InitializeDocumentInstanceActor message) {
  auto open_number = co_await already_open(message.file);
  if (open_number) {
    co_await deps_.services->show_window(window_label(*open_number, DocumentWindowType::Pdf));
    co_return std::nullopt;
  }
  const std::int32_t number = smallest_free_number();
  RecentFiles recent = newest_first_with_status(state_.recent_files);

  auto path = to_local_path(message.file);
  if (!path) {
    auto error = window_creation_error("Url was given instead of a file path: " + path.error());
    deps_.services->show_message(error.title, error.text);
    co_return std::nullopt;
  }
  switch (kind_of(*path)) {
    case FileKind::Pdf: {
      std::string pdf = document_state::lossy_utf8(path->string());
      // Must come before the call below, which moves the string away.
      pdf_import::set_pending_pdf_import(pdf);
      co_await deps_.services->open_pdf_import(std::move(pdf), std::move(recent));
      co_return std::nullopt;
    }
    case FileKind::Other: {
      auto error = window_creation_error("Invalid file path extension. Only 'pdf' and 'shw' are supported.");
      deps_.services->show_message(error.title, error.text);
      co_return std::nullopt;
    }
    // Leaves the switch; the show file is opened below. The PDF case returns after moving the
    // recent files, so they are still intact here.
    case FileKind::Show:
      break;
  }

  auto opened = co_await deps_.documents->open_show_file(number, *path, message.file, std::move(recent));
  if (!opened) {
    deps_.services->show_message(opened.error().title, opened.error().text);
    co_return std::nullopt;
  }
  auto created = co_await register_document(number, opened->document, true);
  // Shown after registration, when the saved windows have been reopened, and tied to the
  // document's PDF window.
  if (opened->older_schema)
    deps_.services->show_message("File Migration", kOlderSchemaNotice, window_label(number, DocumentWindowType::Pdf));
  co_await refresh_focused_menu();
  co_return created;
}

// Makes a new document each time, without looking for one already open from the same PDF. A
// failure is shown in a dialog and answered with nothing.
Task<std::optional<NewDocumentInstance>> GlobalStateActor::handle(InitializeDocumentInstanceActorFromPdf message) {
  const std::int32_t number = smallest_free_number();
  auto built = co_await deps_.documents->new_from_pdf(number, std::move(message.pdf_data), std::move(message.pdf_path),
                                                      newest_first_with_status(state_.recent_files));
  if (!built) {
    deps_.services->show_message(built.error().title, built.error().text);
    co_return std::nullopt;
  }
  auto created = co_await register_document(number, *built, true);
  co_await refresh_focused_menu();
  co_return created;
}

Task<util::Expected<NewDocumentInstance, std::string>> GlobalStateActor::handle(
    InitializeCollaborationDocumentActor message) {
  const std::int32_t number = smallest_free_number();
  auto built = co_await deps_.documents->new_collaboration_client(
      number, std::move(message.pdf_data), std::move(message.show_snapshot), std::move(message.session_snapshot),
      std::move(message.username), newest_first_with_status(state_.recent_files));
  // The failure text goes back to the requester, who decides how to show it; the other two ways to
  // create a document show a dialog here.
  if (!built) co_return util::unexpected(built.error());
  // With false, the OSC server state saved in the show is not restored for a collaboration client.
  auto created = co_await register_document(number, *built, false);
  co_await refresh_focused_menu();
  co_return created;
}

}  // namespace global_state
