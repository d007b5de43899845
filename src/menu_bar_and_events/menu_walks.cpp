/*
 * Compares what the native menu holds with what is wanted and writes only on a difference.
 * bring_items first asks submenu_items_match and calls replace_items only on a mismatch. Errors
 * from the layer are passed up, except where a failed read can be answered by writing or by
 * searching on.
 */
#include "menu_bar_and_events/menu_walks.hpp"

namespace menus {

app::MenuDone bring_enabled(app::MenuLayer& layer, MenuNode node, bool wanted) {
  const auto current = layer.is_enabled(node);
  if (current && *current == wanted) return std::monostate{};
  return layer.set_enabled(node, wanted);
}

app::MenuDone bring_text(app::MenuLayer& layer, MenuNode node, const std::string& wanted) {
  auto current = layer.text(node);
  if (!current) return util::unexpected(std::move(current.error()));
  if (*current == wanted) return std::monostate{};
  return layer.set_text(node, wanted);
}

// False means a readable difference, an error means a read failed. Shortcuts are not compared, so
// a changed shortcut alone does not cause a replacement.
MenuResult<bool> submenu_items_match(app::MenuLayer& layer, MenuNode submenu, const ItemSpecs& specs) {
  auto entries = layer.entries(submenu);
  if (!entries) return util::unexpected(std::move(entries.error()));
  // Equal sizes make the shared index below valid for both lists.
  if (entries->size() != specs.size()) return false;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const auto& entry = (*entries)[i];
    if (entry.kind != app::MenuEntryKind::Item) return false;
    auto id = layer.item_id(entry.node);
    if (!id) return util::unexpected(std::move(id.error()));
    if (*id != specs[i].id) return false;
    auto text = layer.text(entry.node);
    if (!text) return util::unexpected(std::move(text.error()));
    if (*text != specs[i].text) return false;
    auto enabled = layer.is_enabled(entry.node);
    if (!enabled) return util::unexpected(std::move(enabled.error()));
    if (*enabled != specs[i].enabled) return false;
  }
  return true;
}

app::MenuDone replace_items(app::MenuLayer& layer, MenuNode submenu, const MakeItems& make) {
  while (true) {
    // The entries are read anew on each pass because removing the first one shifts the rest. A
    // failed removal stops here with the remaining entries still in place.
    auto entries = layer.entries(submenu);
    if (!entries) return util::unexpected(std::move(entries.error()));
    if (entries->empty()) break;
    auto removed = layer.remove_at(submenu, 0);
    if (!removed) return removed;
  }
  auto items = make();
  if (!items) return util::unexpected(std::move(items.error()));
  auto appended = layer.append(submenu, *items);
  if (!appended) {
    // The submenu did not take the new items, so they are still ours to release.
    for (MenuNode item : *items) layer.release(item);
  }
  return appended;
}

// The items from make should agree with specs; otherwise the next refresh finds a mismatch and
// replaces them again.
app::MenuDone bring_items(app::MenuLayer& layer, MenuNode submenu, const ItemSpecs& specs, const MakeItems& make) {
  auto matches = submenu_items_match(layer, submenu, specs);
  if (!matches) return util::unexpected(std::move(matches.error()));
  if (*matches) return std::monostate{};
  return replace_items(layer, submenu, make);
}

bool contains_submenu_titled(app::MenuLayer& layer, const std::vector<app::MenuEntry>& entries,
                             std::string_view title) {
  for (const auto& entry : entries) {
    if (entry.kind != app::MenuEntryKind::Submenu) continue;
    auto text = layer.text(entry.node);
    // Searches depth first. A title that cannot be read counts as no match, yet that submenu's own
    // entries are still searched.
    if (text && *text == title) return true;
    auto inner = layer.entries(entry.node);
    if (inner && contains_submenu_titled(layer, *inner, title)) return true;
  }
  return false;
}

}  // namespace menus
