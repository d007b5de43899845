#pragma once
// The messages of the global state actor, one struct each. What a message
// answers is what its handler returns (global_state_actor.hpp).
#include <cstdint>
#include <optional>
#include <string>

#include "state/global_state/document_factory.hpp"
#include "state/global_state/file_reference.hpp"

namespace global_state {

// Recent files.
struct LoadRecentFiles {};
struct AddRecentFile {
  std::string path;
};
struct RemoveRecentFile {
  std::string path;
};
struct GetRecentFilePaths {};

// The registry of open documents.
struct GetDocumentInstanceActor {
  std::int32_t document_number = 0;
};
struct GetAllDocumentInstanceIds {};
struct FinalizeCloseDocumentInstance {
  std::int32_t document_number = 0;
};

// Menus.
struct SetWindowMenu {
  std::string window_label;
};

// Quitting and restarting.
struct RequestAppExit {
  bool restart = false;
};
struct AbortAppExit {};
struct FinishAppExit {
  bool restart = false;
};
struct GetExitInProgress {};

// New documents.
struct NewDocumentInstance {
  std::int32_t document_id = 0;
  bool operator==(const NewDocumentInstance&) const = default;
};
struct InitializeDocumentInstanceActor {
  std::string window_label;  // the requesting window; carried, not used
  FileReference file;
};
struct InitializeDocumentInstanceActorFromPdf {
  Bytes pdf_data;
  std::optional<std::string> pdf_path;
};
struct InitializeCollaborationDocumentActor {
  Bytes pdf_data;
  Bytes show_snapshot;
  Bytes session_snapshot;
  std::string username;
};

}  // namespace global_state
