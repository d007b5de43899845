#pragma once
// The road of a document window's close request: the window never closes by
// itself; its close handler hands the request here, and a task passes it to
// the document's actor, which decides (RequestCloseWindow).
#include <string>

#include "app/app_handle.hpp"
#include "state/document/lookup.hpp"

namespace document_state {

// Returns at once; failures are shown in the error dialog and the window stays.
void request_close_window(const app::AppHandle& app, FindDocument find, std::string label);

}  // namespace document_state
