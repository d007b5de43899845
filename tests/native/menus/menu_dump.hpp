#pragma once
// A bar in the fake layer as text, one entry a line, so that a test can
// state a whole bar at once: submenus as "Title:" with their entries
// indented, items as "text <shortcut> [id]", a disabled entry marked "(off)",
// standard items by name.
#include <map>
#include <sstream>

#include "fake_menu_layer.hpp"

namespace menus_test {

inline const char* standard_name(app::StandardMenuItem item) {
  switch (item) {
    case app::StandardMenuItem::Separator: return "---";
    case app::StandardMenuItem::Undo: return "<undo>";
    case app::StandardMenuItem::Redo: return "<redo>";
    case app::StandardMenuItem::Cut: return "<cut>";
    case app::StandardMenuItem::Copy: return "<copy>";
    case app::StandardMenuItem::Paste: return "<paste>";
    case app::StandardMenuItem::SelectAll: return "<select all>";
    case app::StandardMenuItem::Fullscreen: return "<full screen>";
    case app::StandardMenuItem::Minimize: return "<minimize>";
    case app::StandardMenuItem::Zoom: return "<zoom>";
    case app::StandardMenuItem::CloseWindow: return "<close window>";
  }
  return "?";
}

inline std::string shortcut(const app::MenuAccelerator& a) {
  std::string text;
  if (a.control) text += "Ctrl+";
  if (a.alt) text += "Alt+";
  if (a.shift) text += "Shift+";
  return text + a.key;
}

inline void dump_into(const FakeMenuLayer& layer, MenuNode menu, int depth, std::ostringstream& out) {
  for (MenuNode child : layer.nodes.at(menu).children) {
    const auto& node = layer.nodes.at(child);
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    switch (node.kind) {
      case FakeNode::Kind::Standard:
        out << (node.text.empty() ? standard_name(node.standard) : "<" + node.text + ">");
        break;
      case FakeNode::Kind::Submenu:
        out << node.text << ":" << (node.enabled ? "" : " (off)");
        break;
      default:
        out << node.text;
        if (node.accelerator) out << " <" << shortcut(*node.accelerator) << ">";
        out << " [" << node.id << "]" << (node.enabled ? "" : " (off)");
    }
    out << "\n";
    if (node.kind == FakeNode::Kind::Submenu) dump_into(layer, child, depth + 1, out);
  }
}

inline std::string dump(const FakeMenuLayer& layer, MenuNode bar) {
  std::ostringstream out;
  dump_into(layer, bar, 0, out);
  return out.str();
}

// Every plain item and submenu by its path ("Edit/Add Cue/1: Lighting"),
// with whether it is enabled.
inline void enabled_into(const FakeMenuLayer& layer, MenuNode menu, const std::string& prefix,
                         std::map<std::string, bool>& out) {
  for (MenuNode child : layer.nodes.at(menu).children) {
    const auto& node = layer.nodes.at(child);
    if (node.kind == FakeNode::Kind::Standard) continue;
    const std::string path = prefix.empty() ? node.text : prefix + "/" + node.text;
    out[path] = node.enabled;
    if (node.kind == FakeNode::Kind::Submenu) enabled_into(layer, child, path, out);
  }
}

inline std::map<std::string, bool> enabled_items(const FakeMenuLayer& layer, MenuNode bar) {
  std::map<std::string, bool> out;
  enabled_into(layer, bar, "", out);
  return out;
}

}  // namespace menus_test
