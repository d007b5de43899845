/*
 * Builds the bars of the global windows and brings an existing bar up to date without replacing
 * it. One builder serves all three bars, which differ only in their Edit submenu. The refresh
 * walks a bar's entries recursively, correcting items as it goes and reporting whether the bar has
 * the expected shape. Setting a window's menu tries that refresh first and builds a new bar when
 * the shape is wrong or the layer fails.
 */
#include "menu_bar_and_events/global_window_menu_bars.hpp"

#include "menu_bar_and_events/menu_walks.hpp"

namespace menus {
namespace {

using app::StandardMenuItem;

// Picks the Edit submenu: Welcome leaves out Undo and Redo, Documentation adds Find, and Default
// has the first two but no Find.
enum class GlobalEdit { Default, Documentation, Welcome };

// The final `true` for the recent files matches the one that WelcomeRefresh::submenu passes; if
// they differed, a refreshed bar would be brought to another form than a new one.
MenuResult<MenuNode> file_submenu(const MenuApp& app, const std::string& window_label, const RecentFiles& files) {
  MenuEntries items(app.layer);
  items.add([&] { return get_global_menu_item(app, GlobalWindowMenuItemId::New); })
      .add([&] { return get_global_menu_item(app, GlobalWindowMenuItemId::Open); })
      .add([&] { return build_recent_files_submenu(app, window_label, files, true); });
  return items.submenu("File", true);
}

MenuResult<MenuNode> edit_submenu(const MenuApp& app, const std::string& window_label, GlobalEdit edit) {
  MenuEntries items(app.layer);
  // The separator belongs to Undo and Redo, so the welcome bar's submenu does not open with a
  // stray line.
  if (edit != GlobalEdit::Welcome) items.standard(StandardMenuItem::Undo).standard(StandardMenuItem::Redo).separator();
  add_cut_copy_paste(items).standard(StandardMenuItem::SelectAll);
  if (edit == GlobalEdit::Documentation) {
    items.separator().add([&] {
      // The id carries the window's label, which WelcomeRefresh::item later compares to tell this
      // window's own Find from another's.
      return app.layer.make_item(to_id(DocumentationItem{DocumentationMenuItemId::Find, window_label}), "Find", true,
                                 parse_accelerator("CmdOrCtrl+F"));
    });
  }
  return items.submenu("Edit", true);
}

MenuResult<MenuNode> view_submenu(const MenuApp& app) {
  MenuEntries items(app.layer);
  items.standard(StandardMenuItem::Fullscreen);
  return items.submenu("View", true);
}

MenuResult<MenuNode> global_bar(const MenuApp& app, const std::string& window_label, const RecentFiles& files,
                                GlobalEdit edit) {
  MenuEntries submenus(app.layer);
  submenus.add([&] { return build_app_submenu(app); })
      .add([&] { return file_submenu(app, window_label, files); })
      .add([&] { return edit_submenu(app, window_label, edit); })
      .add([&] { return view_submenu(app); })
      .add([&] { return build_window_submenu(app); })
      .add([&] { return build_help_submenu(app); });
  return submenus.bar();
}

// Walks one list of entries of a bar that should hold global items only.
class WelcomeRefresh {
 public:
  // `find_allowed`: the help window's own "Find" item belongs here too.
  WelcomeRefresh(const MenuApp& app, const std::string& window_label, const RecentFiles& files, bool find_allowed)
      : app_(app), window_label_(window_label), files_(files), find_allowed_(find_allowed) {}

  // True when every entry fits, false at the first that does not, or the layer's error; either of
  // the last two ends the walk. Entries visited before that point keep their changes. Entries that
  // are neither items nor submenus are passed over as fitting.
  MenuResult<bool> walk(const std::vector<app::MenuEntry>& entries, bool inside_app) {
    for (const auto& entry : entries) {
      MenuResult<bool> fits = true;
      if (entry.kind == app::MenuEntryKind::Item) fits = item(entry.node, inside_app);
      if (entry.kind == app::MenuEntryKind::Submenu) fits = submenu(entry.node, inside_app);
      if (!fits || !*fits) return fits;
    }
    return true;
  }

  // Set during the walk and read after it. It is never reset, so one object serves one walk.
  bool open_recent_found = false;

 private:
  MenuResult<bool> item(MenuNode node, bool inside_app) {
    auto id_text = app_.layer.item_id(node);
    if (!id_text) return util::unexpected(std::move(id_text.error()));
    const auto id = from_id(*id_text);
    // Ids that cannot be read and recent file items are left untouched and do not count against
    // the bar.
    if (!id || std::holds_alternative<RecentFileItem>(*id)) return true;
    // Find is accepted as it stands, without a text or enabled update.
    if (const auto* find = std::get_if<DocumentationItem>(&*id)) return find_allowed_ && find->window_label == window_label_;
    const auto* global = std::get_if<GlobalItem>(&*id);
    // What remains is an id tied to a document, such as an Add Cue item, so this is not a global
    // bar.
    if (!global) return false;
    std::string wanted(get_global_menu_bar_item(global->item).text);
    // Quit reads "Quit" plus the product name inside the application's submenu, and plain "Quit"
    // from the catalogue anywhere else.
    if (inside_app && global->item == GlobalWindowMenuItemId::Quit) wanted = "Quit " + app_.product_name;
    auto done = bring_enabled(app_.layer, node, true);
    if (done) done = bring_text(app_.layer, node, wanted);
    if (!done) return util::unexpected(std::move(done.error()));
    return true;
  }

  MenuResult<bool> submenu(MenuNode node, bool inside_app) {
    auto title = app_.layer.text(node);
    if (!title) return util::unexpected(std::move(title.error()));
    // Only the title tells submenus apart here, so the titles used when building and when
    // refreshing must be the same constants.
    if (*title == kAddCueTitle) return false;
    if (*title == kOpenRecentTitle) {
      open_recent_found = true;
      // The list's length follows the recent files, so its entries are compared with specs or
      // rebuilt as a group instead of being walked one by one.
      auto done = bring_items(app_.layer, node, recent_file_menu_specs(window_label_, files_, true), [&] {
        return build_recent_file_menu_items(app_, window_label_, files_, true);
      });
      if (done) done = bring_enabled(app_.layer, node, true);
      if (!done) return util::unexpected(std::move(done.error()));
      return true;
    }
    auto inner = app_.layer.entries(node);
    if (!inner) return util::unexpected(std::move(inner.error()));
    // Once inside the application's submenu, deeper levels stay inside it, whatever their own
    // titles are.
    return walk(*inner, inside_app || *title == app_.product_name);
  }

  // Held by reference: the arguments must outlive the object, which lives only for one call of
  // refresh_global_items.
  const MenuApp& app_;
  const std::string& window_label_;
  const RecentFiles& files_;
  bool find_allowed_;
};

// True needs both a walk in which everything fitted and an "Open Recent" submenu met on the way. A
// false can therefore come after items have already been changed.
MenuResult<bool> refresh_global_items(const MenuApp& app, MenuNode bar, const std::string& window_label,
                                      const RecentFiles& files, bool find_allowed) {
  auto entries = app.layer.entries(bar);
  if (!entries) return util::unexpected(std::move(entries.error()));
  WelcomeRefresh refresh(app, window_label, files, find_allowed);
  auto fits = refresh.walk(*entries, false);
  if (!fits || !*fits) return fits;
  return refresh.open_recent_found;
}

}  // namespace

MenuResult<MenuNode> default_global_window_menu_bar(const MenuApp& app, const std::string& window_label,
                                                    const RecentFiles& files) {
  return global_bar(app, window_label, files, GlobalEdit::Default);
}

MenuResult<MenuNode> documentation_menu_bar(const MenuApp& app, const std::string& window_label,
                                            const RecentFiles& files) {
  return global_bar(app, window_label, files, GlobalEdit::Documentation);
}

MenuResult<MenuNode> welcome_menu_bar(const MenuApp& app, const std::string& window_label, const RecentFiles& files) {
  return global_bar(app, window_label, files, GlobalEdit::Welcome);
}

// Passing false for `find_allowed` makes a bar with a help "Find" item count as unfit.
MenuResult<bool> update_welcome_menu_in_place(const MenuApp& app, MenuNode bar, const std::string& window_label,
                                              const RecentFiles& files) {
  return refresh_global_items(app, bar, window_label, files, false);
}

app::MenuDone set_global_window_menu(const MenuApp& app, window_labels::GlobalWindowLabels window,
                                     const std::string& window_label, const RecentFiles& files) {
  using window_labels::GlobalWindowLabels;
  // Reports success without touching the layer.
  if (window == GlobalWindowLabels::MobileMain) return std::monostate{};
  const bool help = window == GlobalWindowLabels::Documentation;
  if (const auto bar = app.layer.window_menu(window_label)) {
    auto refreshed = refresh_global_items(app, *bar, window_label, files, help);
    // An error in the refresh is not returned; like a false, it leads to a new bar, and only a
    // failure to build or set that one reaches the caller.
    if (refreshed && *refreshed) return std::monostate{};
  }
  // Any window that is neither the welcome nor the help window gets the default bar.
  auto bar = window == GlobalWindowLabels::Welcome ? welcome_menu_bar(app, window_label, files)
             : help                                 ? documentation_menu_bar(app, window_label, files)
                                                    : default_global_window_menu_bar(app, window_label, files);
  if (!bar) return util::unexpected(std::move(bar.error()));
  return app.layer.set_window_menu(window_label, *bar);
}

}  // namespace menus
