#pragma once
// The log targets the document actor's synchronisation, collaboration and
// script PDF write to, shared by the files that handle them.
#include "logging/log.hpp"

namespace document_state {

inline const logging::Target& sync_log() {
  static const logging::Target target("orvelle::state::document_sync");
  return target;
}

inline const logging::Target& collab_log() {
  static const logging::Target target("orvelle::state::document_collab");
  return target;
}

inline const logging::Target& pdf_log() {
  static const logging::Target target("orvelle::state::document_pdf");
  return target;
}

}  // namespace document_state
