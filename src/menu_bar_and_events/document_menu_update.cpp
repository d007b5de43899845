/*
 * Brings an installed menu bar into line with a document's current inputs, or makes a new one when
 * that does not work. A refresh first checks that the bar's item ids carry the window's label,
 * then that the bar has the right shape, and then walks it; a failure on that path leads to a full
 * rebuild. A change of view mode takes a lighter walk that leaves the item lists as they are. Both
 * walks recurse through submenus and recognise the generated ones by title.
 */
#include "menu_bar_and_events/document_menu_update.hpp"

#include <algorithm>

#include "menu_bar_and_events/menu_walks.hpp"

namespace menus {
namespace {

using app::MenuDone;
using app::MenuEntryKind;

// Empty both when the layer cannot give the id and when the text does not parse, so callers pass
// over such an item instead of failing.
std::optional<AppMenuItemId> id_of(app::MenuLayer& layer, MenuNode item) {
  auto text = layer.item_id(item);
  if (!text) return std::nullopt;
  return from_id(*text);
}

MenuDone bring_document_item(app::MenuLayer& layer, MenuNode node, DocumentMenuItemId id, ShowViewMode mode) {
  auto done = bring_enabled(layer, node, enabled_in(id, mode));
  if (!done) return done;
  return bring_text(layer, node, std::string(get_document_menu_bar_item(id).text));
}

bool category_visible(const DocumentMenuInputs& inputs, std::size_t index) {
  if (index >= inputs.categories.size()) return false;
  const auto& visible = inputs.visible_category_ids;
  return std::find(visible.begin(), visible.end(), inputs.categories[index].id) != visible.end();
}

// Item numbers start at 1, so number 3 gives index 2. Number 0 is caught before the unsigned
// subtraction could wrap round to a huge index, and gives 0 as number 1 does.
std::size_t category_index(std::uint8_t number) { return number == 0 ? 0 : number - 1u; }

// The mode rules first; after that the path must still be listed and marked as existing. A path
// that has left the list is therefore disabled too.
bool recent_file_enabled(const DocumentMenuInputs& inputs, const std::string& path) {
  if (!open_recent_enabled(inputs.mode)) return false;
  return std::any_of(inputs.recent_files.begin(), inputs.recent_files.end(), [&](const RecentFile& file) {
    return file.path == path && file.status == RecentFileStatus::exists;
  });
}

MenuDone bring_renumber_submenu(app::MenuLayer& layer, MenuNode node, const DocumentMenuInputs& inputs) {
  auto done = bring_enabled(layer, node, renumber_in_category_submenu_enabled(inputs));
  if (!done) return done;
  return bring_text(layer, node, std::string(kRenumberInCategoryTitle));
}

template <class Walk>
MenuDone walk_inside(app::MenuLayer& layer, MenuNode submenu, Walk walk) {
  auto inner = layer.entries(submenu);
  if (!inner) return util::unexpected(std::move(inner.error()));
  return walk(*inner);
}

// The enabled flag (and, for renumber items, the text) that a view-mode
// change gives one generated or document item.
MenuDone bring_item_to_mode(app::MenuLayer& layer, MenuNode node, const DocumentMenuInputs& inputs) {
  // An item without a readable id, or of a kind not handled below, counts as done and keeps its
  // state.
  const auto id = id_of(layer, node);
  if (!id) return std::monostate{};
  if (const auto* document = std::get_if<DocumentItem>(&*id)) {
    return bring_document_item(layer, node, document->item, inputs.mode);
  }
  if (const auto* add_cue = std::get_if<AddCueItem>(&*id)) {
    const std::size_t index = category_index(add_cue->category_number);
    return bring_enabled(layer, node, category_visible(inputs, index) && inputs.mode == ShowViewMode::editMode);
  }
  if (const auto* renumber = std::get_if<RenumberCuesInCategoryItem>(&*id)) {
    const std::size_t index = category_index(renumber->category_number);
    // The category behind this number is gone. The item is disabled and keeps its old text, since
    // there is no name to give it; this walk does not remove items.
    if (index >= inputs.categories.size()) return bring_enabled(layer, node, false);
    auto done = bring_enabled(layer, node, category_visible(inputs, index));
    if (!done) return done;
    return bring_text(layer, node, inputs.categories[index].full_name);
  }
  if (const auto* recent = std::get_if<RecentFileItem>(&*id)) {
    return bring_enabled(layer, node, recent_file_enabled(inputs, recent->path));
  }
  return std::monostate{};
}

// Depth-first search that stops at the first foreign label or unreadable submenu. The matched flag
// is shared by the whole recursion, so a single hit in a nested submenu counts for the bar.
bool belongs(app::MenuLayer& layer, const std::vector<app::MenuEntry>& entries, const std::string& window_label,
             bool& matched) {
  for (const auto& entry : entries) {
    if (entry.kind == MenuEntryKind::Submenu) {
      auto inner = layer.entries(entry.node);
      if (!inner || !belongs(layer, *inner, window_label, matched)) return false;
      continue;
    }
    if (entry.kind != MenuEntryKind::Item) continue;
    const auto id = id_of(layer, entry.node);
    // Global and documentation items are left out of the comparison, and this has to come before
    // the result of window_label_of is dereferenced.
    if (!id || std::holds_alternative<GlobalItem>(*id) || std::holds_alternative<DocumentationItem>(*id)) continue;
    if (*window_label_of(*id) != window_label) return false;
    matched = true;
  }
  return true;
}

MenuResult<MenuNode> build_document_bar(const MenuApp& app, const std::string& window_label, DocumentWindowType kind,
                                        const DocumentMenuInputs& inputs) {
  if (kind == DocumentWindowType::Pdf) return pdf_view_menu_bar(app, window_label, inputs);
  return generic_document_window_menu_bar(app, window_label, inputs.recent_files, inputs.mode);
}

}  // namespace

MenuDone update_menu_in_place(const MenuApp& app, const std::vector<app::MenuEntry>& entries,
                              const std::string& window_label, const DocumentMenuInputs& inputs) {
  app::MenuLayer& layer = app.layer;
  for (const auto& entry : entries) {
    MenuDone done = std::monostate{};
    if (entry.kind == MenuEntryKind::Item) {
      const auto id = id_of(layer, entry.node);
      if (const auto* document = id ? std::get_if<DocumentItem>(&*id) : nullptr) {
        done = bring_document_item(layer, entry.node, document->item, inputs.mode);
      }
    } else if (entry.kind == MenuEntryKind::Submenu) {
      auto title = layer.text(entry.node);
      if (!title) return util::unexpected(std::move(title.error()));
      // A generated submenu is found by its title alone, so the title has to equal the constant
      // used when the submenu was built. Any other title leads to a plain descent.
      if (*title == kAddCueTitle) {
        const auto specs = build_add_cue_item_specs(window_label, inputs);
        // The callable builds real items from the same specs that describe the wanted list, so the
        // two cannot disagree. The submenu's own flag follows only once its items are right.
        done = bring_items(layer, entry.node, specs, [&] { return build_menu_items_from_specs(app, specs); });
        if (done) done = bring_enabled(layer, entry.node, add_cue_submenu_enabled(inputs));
      } else if (*title == kOpenRecentTitle) {
        const bool enabled = open_recent_enabled(inputs.mode);
        done = bring_items(layer, entry.node, recent_file_menu_specs(window_label, inputs.recent_files, enabled),
                           [&] { return build_recent_file_menu_items(app, window_label, inputs.recent_files, enabled); });
        if (done) done = bring_enabled(layer, entry.node, enabled);
      } else if (*title == kRenumberInCategoryTitle) {
        const auto specs = build_renumber_in_category_item_specs(window_label, inputs);
        done = bring_items(layer, entry.node, specs, [&] { return build_menu_items_from_specs(app, specs); });
        if (done) done = bring_renumber_submenu(layer, entry.node, inputs);
      } else {
        done = walk_inside(layer, entry.node, [&](const std::vector<app::MenuEntry>& inner) {
          return update_menu_in_place(app, inner, window_label, inputs);
        });
      }
    }
    if (!done) return done;
  }
  return std::monostate{};
}

MenuDone update_menu_items(app::MenuLayer& layer, const std::vector<app::MenuEntry>& entries,
                           const DocumentMenuInputs& inputs) {
  const auto walk = [&](const std::vector<app::MenuEntry>& inner) { return update_menu_items(layer, inner, inputs); };
  for (const auto& entry : entries) {
    MenuDone done = std::monostate{};
    if (entry.kind == MenuEntryKind::Item) {
      done = bring_item_to_mode(layer, entry.node, inputs);
    } else if (entry.kind == MenuEntryKind::Submenu) {
      auto title = layer.text(entry.node);
      if (!title) return util::unexpected(std::move(title.error()));
      // There is no branch for Add Cue: its flag depends on the categories alone, not on the mode.
      // Its items do depend on the mode and are reached by the descent below.
      if (*title == kOpenRecentTitle) {
        done = bring_enabled(layer, entry.node, open_recent_enabled(inputs.mode));
      } else if (*title == kRenumberInCategoryTitle) {
        done = bring_renumber_submenu(layer, entry.node, inputs);
      }
      // Unlike update_menu_in_place, this descends into the generated submenus as well, because
      // here their items are corrected one at a time by id.
      if (done) done = walk_inside(layer, entry.node, walk);
    }
    if (!done) return done;
  }
  return std::monostate{};
}

bool menu_items_belong_to_window(app::MenuLayer& layer, const std::vector<app::MenuEntry>& entries,
                                 const std::string& window_label) {
  // Without this flag a bar holding only global items would pass as the window's own, since
  // nothing in it contradicts the label.
  bool matched = false;
  return belongs(layer, entries, window_label, matched) && matched;
}

MenuDone update_document_menu_in_place(const MenuApp& app, const std::string& window_label, DocumentWindowType kind,
                                       const DocumentMenuInputs& inputs) {
  const auto bar = app.layer.window_menu(window_label);
  if (!bar) return util::unexpected(std::string("No global menu to update in place"));
  auto entries = app.layer.entries(*bar);
  // Only the script window's bar has an Add Cue submenu, so its presence tells the two shapes
  // apart. When the entries cannot be read this is false: a Pdf window then reports a mismatch,
  // another kind the layer's own error.
  const bool has_add_cue = entries && contains_submenu_titled(app.layer, *entries, kAddCueTitle);
  if (has_add_cue != (kind == DocumentWindowType::Pdf)) {
    return util::unexpected(std::string("Global menu structure does not match focused window type"));
  }
  MenuDone done = entries ? update_menu_in_place(app, *entries, window_label, inputs)
                          : MenuDone(util::unexpected(std::move(entries.error())));
  if (!done) return util::unexpected("Failed to update global menu in place: " + done.error());
  return done;
}

MenuDone render_window_menu_for_document_window(const MenuApp& app, const std::string& window_label,
                                                DocumentWindowType kind, const DocumentMenuInputs& inputs) {
  auto bar = build_document_bar(app, window_label, kind, inputs);
  if (!bar) {
    const char* prefix = kind == DocumentWindowType::Pdf ? "Failed to create PDF menu: " : "Failed to create generic menu: ";
    return util::unexpected(prefix + bar.error());
  }
  auto set = app.layer.set_window_menu(window_label, *bar);
  if (!set) return util::unexpected("Failed to set menu: " + set.error());
  return set;
}

MenuResult<MenuRefresh> refresh_document_window_menu(const MenuApp& app, const std::string& window_label,
                                                     DocumentWindowType kind, const DocumentMenuInputs& inputs) {
  const auto bar = app.layer.window_menu(window_label);
  // A missing bar becomes a failed entries result, so the one condition below covers both cases.
  // Its empty text is not reported.
  auto entries = bar ? app.layer.entries(*bar) : MenuResult<std::vector<app::MenuEntry>>(util::unexpected(std::string()));
  // Ownership comes first because the walk changes flags and texts but not the labels in document
  // item ids: a bar of window A updated for window B would still carry A's ids. A failed update is
  // not reported; the bar made next replaces whatever was half changed.
  if (entries && menu_items_belong_to_window(app.layer, *entries, window_label) &&
      update_document_menu_in_place(app, window_label, kind, inputs)) {
    return MenuRefresh::InPlace;
  }
  auto rendered = render_window_menu_for_document_window(app, window_label, kind, inputs);
  if (!rendered) return util::unexpected(std::move(rendered.error()));
  return MenuRefresh::Rebuilt;
}

void apply_view_mode_to_window_menu(app::MenuLayer& layer, const std::string& window_label,
                                    const DocumentMenuInputs& inputs) {
  const auto bar = layer.window_menu(window_label);
  if (!bar) return;
  auto entries = layer.entries(*bar);
  if (!entries || !menu_items_belong_to_window(layer, *entries, window_label)) return;
  (void)update_menu_items(layer, *entries, inputs);
}

}  // namespace menus
