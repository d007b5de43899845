#pragma once
// How the global state actor builds new documents. The document layer
// implements it: reading and lifting the show file, building both replicated
// documents and the script window. The actor chooses the document number and
// registers what comes back; a failure carries the dialog that tells the user.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state/global_state/document_handle.hpp"
#include "state/global_state/file_reference.hpp"

namespace global_state {

// A native message dialog (informational, one OK button, nobody waits).
struct DocumentInitError {
  std::string title;
  std::string text;
};

struct OpenedShow {
  DocumentRef document;
  bool older_schema = false;  // the file was written in an older schema
};

using Bytes = std::vector<std::uint8_t>;

class DocumentFactory {
 public:
  virtual ~DocumentFactory() = default;

  virtual Task<util::Expected<OpenedShow, DocumentInitError>> open_show_file(std::int32_t number,
                                                                              std::filesystem::path path,
                                                                              FileReference file,
                                                                              RecentFiles recent_files) = 0;
  virtual Task<util::Expected<DocumentRef, DocumentInitError>> new_from_pdf(std::int32_t number, Bytes pdf_data,
                                                                           std::optional<std::string> pdf_path,
                                                                           RecentFiles recent_files) = 0;
  // A failure answers its text; no dialog is shown on this road.
  virtual Task<util::Expected<DocumentRef, std::string>> new_collaboration_client(
      std::int32_t number, Bytes pdf_data, Bytes show_snapshot, Bytes session_snapshot, std::string username,
      RecentFiles recent_files) = 0;
  // Reopens the auxiliary windows that were open when the show was saved.
  virtual Task<void> reopen_saved_windows(DocumentRef document, std::int32_t number) = 0;
};

}  // namespace global_state
