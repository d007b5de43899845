#pragma once
// Turning a window's physical geometry into the logical window state that a
// show keeps, and updating the window-state map from the windows as they are.
#include <optional>
#include <variant>

#include "app/desktop.hpp"
#include "state/document/show_data.hpp"

namespace document_state {

// Position and inner size divided by the scale factor, rounded half away
// from zero and clamped to the field ranges; nothing for a scale of zero or
// less. The state is marked open.
std::optional<DocumentWindowState> logical_window_state(const app::WindowGeometry& geometry);

// What a look at one window kind found.
struct WindowAbsent {};
struct WindowUnreadable {};  // it exists but its geometry could not be read
using WindowSighting = std::variant<WindowAbsent, WindowUnreadable, app::WindowGeometry>;

// A readable window replaces (or adds) its entry; an unreadable one keeps its
// geometry but counts as open; an absent one keeps its geometry and counts as
// closed. Only a readable window adds an entry that did not exist.
void record_window_sighting(WindowStates& states, DocumentWindowType kind, const WindowSighting& sighting);

}  // namespace document_state
