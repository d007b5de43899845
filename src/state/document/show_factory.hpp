#pragma once
// The document layer's side of opening: reads a show file (or takes a PDF),
// builds the document actor and starts it, and reopens the auxiliary windows
// a show was saved with. The global state actor chooses the number and
// registers what comes back; a failure carries the dialog that tells why.
#include <memory>

#include "shw_file/shw_file_errors.hpp"
#include "state/document/context.hpp"
#include "state/document/instance_actor.hpp"
#include "state/global_state/document_factory.hpp"

namespace document_state {

// The dialog for a file that could not be read.
global_state::DocumentInitError read_error_dialog(const shw_file::ReadShwFileError& error);
// The dialog for a document that could not be built.
global_state::DocumentInitError construction_error_dialog(const NewDocumentInstanceActorError& error);

// The show of a new document: the default show, its default user's entry
// named after the local user when there is one.
file_struct::ShowFile default_show_file_for_new_document(const std::optional<std::string>& username);

class ShowDocumentFactory final : public global_state::DocumentFactory {
 public:
  // `context` is copied into every document; `actors` runs them.
  ShowDocumentFactory(DocumentContext context, runtime::Executor actors)
      : context_(std::move(context)), actors_(std::move(actors)) {}

  runtime::Task<util::Expected<global_state::OpenedShow, global_state::DocumentInitError>> open_show_file(
      std::int32_t number, std::filesystem::path path, global_state::FileReference file,
      global_state::RecentFiles recent_files) override;
  runtime::Task<util::Expected<global_state::DocumentRef, global_state::DocumentInitError>> new_from_pdf(
      std::int32_t number, global_state::Bytes pdf_data, std::optional<std::string> pdf_path,
      global_state::RecentFiles recent_files) override;
  runtime::Task<util::Expected<global_state::DocumentRef, std::string>> new_collaboration_client(
      std::int32_t number, global_state::Bytes pdf_data, global_state::Bytes show_snapshot,
      global_state::Bytes session_snapshot, std::string username, global_state::RecentFiles recent_files) override;
  runtime::Task<void> reopen_saved_windows(global_state::DocumentRef document, std::int32_t number) override;

 private:
  runtime::Task<util::Expected<global_state::DocumentRef, NewDocumentInstanceActorError>> build(DocumentParts parts);
  // The file's read, its documents built and its script window opened.
  runtime::Task<util::Expected<global_state::OpenedShow, global_state::DocumentInitError>> open_show_file_read(
      std::int32_t number, std::filesystem::path path, global_state::FileReference file,
      global_state::RecentFiles recent_files);

  DocumentContext context_;
  runtime::Executor actors_;
};

}  // namespace document_state
