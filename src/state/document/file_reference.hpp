#pragma once
// A file handed to the document layer is the one the global state opened:
// a file-system path, or a URL as the desktop may give it.
#include "state/global_state/file_reference.hpp"

namespace document_state {

using global_state::FileReference;
using global_state::FileUrl;
using global_state::to_local_path;

}  // namespace document_state
