/*
 * Decides whether a page may call an operation by name. Names without the platform prefix pass at
 * once; the others need an entry in the table, whose origin and window rules then settle the
 * answer. The default table is built from the fixed list here.
 */
#include "app/access_table.hpp"

#include <array>

namespace app {
namespace {

// The 38 platform operations pages may call: message and save dialogs,
// events, window controls for the page-drawn title bar, and window queries.
constexpr std::array<std::string_view, 38> kAllowedOperations{
    "dialog.message", "dialog.save",
    "event.emit", "event.emit_to", "event.listen", "event.unlisten",
    "window.close", "window.minimize", "window.start_dragging", "window.toggle_maximize",
    "window.internal_toggle_maximize",
    "window.get_all_windows", "window.title", "window.theme", "window.scale_factor",
    "window.inner_position", "window.outer_position", "window.inner_size", "window.outer_size",
    "window.is_fullscreen", "window.is_minimized", "window.is_maximized", "window.is_focused",
    "window.is_decorated", "window.is_resizable", "window.is_maximizable", "window.is_minimizable",
    "window.is_closable", "window.is_visible", "window.is_enabled", "window.is_always_on_top",
    "window.current_monitor", "window.primary_monitor", "window.monitor_from_point",
    "window.available_monitors", "window.cursor_position", "window.activity_name",
    "window.scene_identifier",
};

bool label_matches(std::string_view pattern, std::string_view label) {
  // Only a lone "*" is a wildcard; a pattern such as "main*" matches just that literal label.
  return pattern == "*" || pattern == label;
}

}  // namespace

// A name shorter than the prefix is safe here, as substr clamps the length.
bool is_platform_operation(std::string_view name) { return name.substr(0, kPlatformPrefix.size()) == kPlatformPrefix; }

std::string refusal_text(std::string_view name) {
  return "Pages may not call " + std::string(name);
}

bool AccessTable::allows(std::string_view name, std::string_view label, bool local_origin) const {
  if (!is_platform_operation(name)) return true;
  for (const auto& entry : entries) {
    // The first entry with this name decides, so a later duplicate with a wider pattern has no
    // effect.
    if (entry.operation != name) continue;
    if (entry.local_pages_only && !local_origin) return false;
    return label_matches(entry.window_pattern, label);
  }
  return false;
}

AccessTable default_access_table() {
  AccessTable table;
  table.entries.reserve(kAllowedOperations.size());
  // For example, "dialog.save" becomes "platform:dialog.save", open to every window label but only
  // to local pages.
  for (auto op : kAllowedOperations)
    table.entries.push_back({std::string(kPlatformPrefix) + std::string(op), "*", true});
  return table;
}

}  // namespace app
