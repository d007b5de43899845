// The windows' native menus on GTK 3: each window carries its own
// `GtkMenuBar` above its webview. A node is a widget we hold one reference
// to until it is destroyed. A chosen item, by click or by its shortcut (the
// window's key handler activates the item), reaches the core through one
// callback with the item's id and the label of the window whose bar held it.
#include <map>

#include "app/app_info.hpp"
#include "platform/shell.hpp"

namespace platform {
namespace {

using app::MenuDone;
using app::MenuNode;
using app::MenuResult;

// Names under which each widget carries its own data, so that a signal handler or a walk through
// the menus needs only the widget. A name that was never set reads back as null, or as zero for
// the numbers.
constexpr const char* kNodeKey = "orvelle-menu-node";
constexpr const char* kIdKey = "orvelle-menu-id";
constexpr const char* kKindKey = "orvelle-menu-kind";
constexpr const char* kKeyvalKey = "orvelle-menu-keyval";
constexpr const char* kModsKey = "orvelle-menu-mods";
constexpr const char* kStandardKey = "orvelle-menu-standard";
constexpr const char* kAboutKey = "orvelle-menu-about";

// The modifiers that count in a shortcut. Others in a key event, such as Caps Lock and Num Lock,
// are masked out, or they would keep shortcuts from matching.
constexpr GdkModifierType kShortcutMods = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK);

// The way from node number to widget; `kNodeKey` on the widget is the way back. Only the main
// thread may use it, as there is no lock.
struct Nodes {
  std::map<MenuNode, GtkWidget*> widgets;
  // Starts at 1, so 0 can stand for a widget that has no node. Numbers go up and are not given out
  // again, so an old node cannot come to mean a newer widget.
  MenuNode next = 1;
};

Nodes& nodes() {
  static Nodes all;
  return all;
}

std::string failure(const char* what) { return std::string("Menu error: ") + what; }

// Null for a number never given out or whose widget is destroyed. Callers rely on this check
// rather than on holding widget pointers.
GtkWidget* widget_of(MenuNode node) {
  auto it = nodes().widgets.find(node);
  return it == nodes().widgets.end() ? nullptr : it->second;
}

MenuNode node_of(GtkWidget* widget) {
  return static_cast<MenuNode>(reinterpret_cast<uintptr_t>(g_object_get_data(G_OBJECT(widget), kNodeKey)));
}

app::MenuEntryKind kind_of(GtkWidget* widget) {
  return static_cast<app::MenuEntryKind>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kKindKey)));
}

// Runs on "destroy", whether the widget was released, removed from its menu or taken down with its
// bar. The map entry goes first, as reading the node needs the widget; the reference dropped after
// it is the one taken in `keep`.
void forget_node(GtkWidget* widget, gpointer) {
  nodes().widgets.erase(node_of(widget));
  g_object_unref(widget);
}

// Registers a new widget and returns its number. A fresh widget's reference is floating; sinking
// it makes it ours, so the item survives until some menu takes it in. The "destroy" handler undoes
// both the reference and the map entry.
MenuNode keep(GtkWidget* widget, app::MenuEntryKind kind) {
  g_object_ref_sink(widget);
  const MenuNode node = nodes().next++;
  nodes().widgets[node] = widget;
  g_object_set_data(G_OBJECT(widget), kNodeKey, reinterpret_cast<gpointer>(static_cast<uintptr_t>(node)));
  g_object_set_data(G_OBJECT(widget), kKindKey, GINT_TO_POINTER(static_cast<int>(kind)));
  g_signal_connect(widget, "destroy", G_CALLBACK(forget_node), nullptr);
  return node;
}

// The key a shortcut names, as GDK knows it (letters in lower case).
guint keyval_of(const std::string& key) {
  // A one-character key goes through its character code: "N" and "n" both become GDK_KEY_n.
  // `activate_menu_shortcut` lowers the pressed key too, so the two sides compare equal whatever
  // Shift or Caps Lock did.
  if (key.size() == 1) return gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<unsigned char>(key[0])));
  static const std::map<std::string, guint> named{
      {"Enter", GDK_KEY_Return}, {"Tab", GDK_KEY_Tab},           {"Space", GDK_KEY_space},   {"Escape", GDK_KEY_Escape},
      {"Backspace", GDK_KEY_BackSpace}, {"Delete", GDK_KEY_Delete}, {"Insert", GDK_KEY_Insert}, {"Up", GDK_KEY_Up},
      {"Down", GDK_KEY_Down},      {"Left", GDK_KEY_Left},         {"Right", GDK_KEY_Right},   {"Home", GDK_KEY_Home},
      {"End", GDK_KEY_End},        {"PageUp", GDK_KEY_Page_Up},    {"PageDown", GDK_KEY_Page_Down},
      {"Plus", GDK_KEY_plus}};
  if (auto it = named.find(key); it != named.end()) return it->second;
  return gdk_keyval_from_name(key.c_str());  // F1 to F24
}

// Builds the same bits that `kShortcutMods` lets through from a key event; a modifier added here
// must be added there, or its shortcuts would not match.
GdkModifierType mods_of(const app::MenuAccelerator& accelerator) {
  int mods = 0;
  if (accelerator.control) mods |= GDK_CONTROL_MASK;
  if (accelerator.shift) mods |= GDK_SHIFT_MASK;
  if (accelerator.alt) mods |= GDK_MOD1_MASK;
  return GdkModifierType(mods);
}

// Shows the shortcut beside the text and remembers it for the key handler.
void set_shortcut(GtkWidget* item, guint keyval, GdkModifierType mods) {
  // Zero means no shortcut, as in the Zoom row. `item_for_key` and `describe_menu` read a missing
  // key value the same way.
  if (keyval == 0) return;
  g_object_set_data(G_OBJECT(item), kKeyvalKey, GUINT_TO_POINTER(keyval));
  g_object_set_data(G_OBJECT(item), kModsKey, GUINT_TO_POINTER(static_cast<guint>(mods)));
  if (auto* label = GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item)))) gtk_accel_label_set_accel(label, keyval, mods);
}

// The window whose bar holds `item`, by way of the submenus it sits in.
ShellWindow* window_holding(GtkWidget* item, std::string* label) {
  // Climbs one menu level per turn. For an item in File > Export, the parent is a GtkMenu whose
  // attach widget is the Export item; that item's parent is the File menu, attached to the File
  // item; and that one's parent is the bar. An item not in any bar, or in a bar no window carries,
  // gives null.
  GtkWidget* widget = item;
  while (widget) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent && GTK_IS_MENU_BAR(parent)) {
      for (auto& [name, window] : shell().windows) {
        if (window.menu_bar != parent) continue;
        if (label) *label = name;
        return &window;
      }
      return nullptr;
    }
    widget = parent && GTK_IS_MENU(parent) ? gtk_menu_get_attach_widget(GTK_MENU(parent)) : nullptr;
  }
  return nullptr;
}

// Connected only by `make_item`, for clicks and shortcuts alike. An item whose bar belongs to no
// window reports nothing, since the core needs the label.
void on_item_activated(GtkMenuItem* item, gpointer) {
  std::string label;
  if (!window_holding(GTK_WIDGET(item), &label)) return;
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kIdKey));
  if (id && shell().options.on_menu_item) shell().options.on_menu_item(id, label);
}

void show_about(GtkWindow* parent, const app::AboutMetadata& about) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* info = GTK_ABOUT_DIALOG(dialog);
  gtk_about_dialog_set_program_name(info, about.name.c_str());
  gtk_about_dialog_set_version(info, about.version.c_str());
  if (about.copyright) gtk_about_dialog_set_copyright(info, about.copyright->c_str());
  std::vector<const char*> authors;
  for (const auto& author : about.authors) authors.push_back(author.c_str());
  // GTK reads the authors up to a null pointer, so the list needs this extra entry at its end.
  authors.push_back(nullptr);
  if (!about.authors.empty()) gtk_about_dialog_set_authors(info, authors.data());
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  // The about dialog is not on the shell's list of dialogs; its close button comes as a response,
  // which destroys it.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(dialog);
}

// Unlike the other handlers it goes on without a window: the dialog then simply has no parent.
void on_about_activated(GtkMenuItem* item, gpointer) {
  ShellWindow* window = window_holding(GTK_WIDGET(item), nullptr);
  const auto* about = static_cast<const app::AboutMetadata*>(g_object_get_data(G_OBJECT(item), kAboutKey));
  if (about) show_about(window ? window->window : nullptr, *about);
}

// Carries out a standard item in the window whose bar holds it, not in whichever has the focus.
// Edit items become WebKit editing commands for that window's page; window items act on the GTK
// window.
void on_standard_activated(GtkMenuItem* item, gpointer) {
  ShellWindow* window = window_holding(GTK_WIDGET(item), nullptr);
  if (!window) return;
  const auto standard =
      static_cast<app::StandardMenuItem>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kStandardKey)));
  using app::StandardMenuItem;
  auto edit = [window](const char* command) { webkit_web_view_execute_editing_command(window->view, command); };
  switch (standard) {
    case StandardMenuItem::Separator: break;
    case StandardMenuItem::Undo: edit(WEBKIT_EDITING_COMMAND_UNDO); break;
    case StandardMenuItem::Redo: edit(WEBKIT_EDITING_COMMAND_REDO); break;
    case StandardMenuItem::Cut: edit(WEBKIT_EDITING_COMMAND_CUT); break;
    case StandardMenuItem::Copy: edit(WEBKIT_EDITING_COMMAND_COPY); break;
    case StandardMenuItem::Paste: edit(WEBKIT_EDITING_COMMAND_PASTE); break;
    case StandardMenuItem::SelectAll: edit(WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
    case StandardMenuItem::Fullscreen:
      // The direction comes from the window state recorded in `ShellWindow`, so the item toggles
      // correctly however full screen was entered, as long as that record is kept up to date.
      if (window->state & GDK_WINDOW_STATE_FULLSCREEN) {
        gtk_window_unfullscreen(window->window);
      } else {
        gtk_window_fullscreen(window->window);
      }
      break;
    case StandardMenuItem::Minimize: apply_window_action(window->window, app::WindowAction::Minimize); break;
    case StandardMenuItem::Zoom: apply_window_action(window->window, app::WindowAction::ToggleMaximize); break;
    // Asks for a close as the title bar's button does, so the window's close handling still gets
    // its say; destroying it here would bypass that.
    case StandardMenuItem::CloseWindow: gtk_window_close(window->window); break;
  }
}

// One standard item: its text and the shortcut shown beside it. A `keyval` of 0 means none.
struct StandardRow {
  app::StandardMenuItem item;
  const char* text;
  guint keyval;
  GdkModifierType mods;
};

constexpr GdkModifierType kCtrl = GDK_CONTROL_MASK;
constexpr GdkModifierType kCtrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

// The edit items show the shortcuts the webview already answers to; the
// window items are answered by the bar.
const StandardRow kStandardRows[] = {
    {app::StandardMenuItem::Undo, "Undo", GDK_KEY_z, kCtrl},
    {app::StandardMenuItem::Redo, "Redo", GDK_KEY_z, kCtrlShift},
    {app::StandardMenuItem::Cut, "Cut", GDK_KEY_x, kCtrl},
    {app::StandardMenuItem::Copy, "Copy", GDK_KEY_c, kCtrl},
    {app::StandardMenuItem::Paste, "Paste", GDK_KEY_v, kCtrl},
    {app::StandardMenuItem::SelectAll, "Select All", GDK_KEY_a, kCtrl},
    {app::StandardMenuItem::Fullscreen, "Toggle Full Screen", GDK_KEY_F11, GdkModifierType(0)},
    {app::StandardMenuItem::Minimize, "Minimize", GDK_KEY_m, kCtrl},
    {app::StandardMenuItem::Zoom, "Zoom", 0, GdkModifierType(0)},
    {app::StandardMenuItem::CloseWindow, "Close Window", GDK_KEY_w, kCtrl},
};

// Tells which standard shortcuts the key handler may act on. The edit ones are left out because
// the page handles those keys itself, and acting on them here too would run the command twice.
bool answered_by_the_bar(app::StandardMenuItem item) {
  using app::StandardMenuItem;
  return item == StandardMenuItem::Fullscreen || item == StandardMenuItem::Minimize ||
         item == StandardMenuItem::Zoom || item == StandardMenuItem::CloseWindow;
}

// The container behind a node: a bar is its own, and a submenu item leads to the menu it opens. A
// plain item or separator has no submenu and gives null, which callers report as "no such menu".
GtkWidget* menu_of(MenuNode node) {
  GtkWidget* widget = widget_of(node);
  if (!widget) return nullptr;
  if (GTK_IS_MENU_BAR(widget)) return widget;
  if (!GTK_IS_MENU_ITEM(widget)) return nullptr;
  return gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget));
}

// A copy of the children in their order, so a caller may destroy one while holding the list. Only
// the GList is freed; the widgets still belong to the menu.
std::vector<GtkWidget*> children_of(GtkWidget* menu) {
  std::vector<GtkWidget*> children;
  GList* list = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* at = list; at; at = at->next) children.push_back(GTK_WIDGET(at->data));
  g_list_free(list);
  return children;
}

// The enabled item of `menu` (at any depth, through enabled submenus only)
// whose shortcut is this key.
GtkWidget* item_for_key(GtkWidget* menu, guint keyval, guint mods) {
  // Depth first, in menu order, and the first match wins when two items share a shortcut. A
  // disabled submenu is passed over with everything in it.
  for (GtkWidget* child : children_of(menu)) {
    if (!gtk_widget_get_sensitive(child) || !GTK_IS_MENU_ITEM(child)) continue;
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(child))) {
      if (GtkWidget* found = item_for_key(submenu, keyval, mods)) return found;
      // An item that opens a submenu is not itself a match; only what lies inside it can be.
      continue;
    }
    const guint own = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(child), kKeyvalKey));
    if (own == 0 || own != keyval) continue;
    if (GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(child), kModsKey)) != mods) continue;
    if (g_object_get_data(G_OBJECT(child), kStandardKey)) {
      const auto standard =
          static_cast<app::StandardMenuItem>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(child), kStandardKey)));
      // The search goes on, so an item of the application's own with the same shortcut can still
      // be found further along.
      if (!answered_by_the_bar(standard)) continue;
    }
    return child;
  }
  return nullptr;
}

class GtkMenuLayer final : public app::MenuLayer {
 public:
  void run(std::function<void()> work) override { run_on_main_thread(std::move(work)); }

  // Makes an item of the application's own. The id is copied onto the widget and freed with it;
  // its presence is what marks the item as one the core hears about. The item belongs to no menu
  // until it is appended.
  MenuResult<MenuNode> make_item(const std::string& id, const std::string& text, bool enabled,
                                 const std::optional<app::MenuAccelerator>& accelerator) override {
    GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
    g_object_set_data_full(G_OBJECT(item), kIdKey, g_strdup(id.c_str()), g_free);
    gtk_widget_set_sensitive(item, enabled);
    if (accelerator) set_shortcut(item, keyval_of(accelerator->key), mods_of(*accelerator));
    g_signal_connect(item, "activate", G_CALLBACK(on_item_activated), nullptr);
    return keep(item, app::MenuEntryKind::Item);
  }

  // Separators return early, without a `kStandardKey` or a handler. The others take text and
  // shortcut from their table row; an item missing from the table gives an error, so a new
  // standard item needs a row as well as a case in `on_standard_activated`.
  MenuResult<MenuNode> make_standard(app::StandardMenuItem standard) override {
    if (standard == app::StandardMenuItem::Separator)
      return keep(gtk_separator_menu_item_new(), app::MenuEntryKind::Standard);
    for (const auto& row : kStandardRows) {
      if (row.item != standard) continue;
      GtkWidget* item = gtk_menu_item_new_with_label(row.text);
      g_object_set_data(G_OBJECT(item), kStandardKey, GINT_TO_POINTER(static_cast<int>(standard)));
      set_shortcut(item, row.keyval, row.mods);
      g_signal_connect(item, "activate", G_CALLBACK(on_standard_activated), nullptr);
      return keep(item, app::MenuEntryKind::Standard);
    }
    return util::unexpected(failure("unknown standard item"));
  }

  MenuResult<MenuNode> make_about_item(const app::AboutMetadata& about) override {
    GtkWidget* item = gtk_menu_item_new_with_label(("About " + about.name).c_str());
    // The item owns its copy of the metadata, as the caller's may be gone by the time the user
    // clicks; it is deleted with the widget.
    g_object_set_data_full(G_OBJECT(item), kAboutKey, new app::AboutMetadata(about),
                           [](gpointer data) { delete static_cast<app::AboutMetadata*>(data); });
    g_signal_connect(item, "activate", G_CALLBACK(on_about_activated), nullptr);
    return keep(item, app::MenuEntryKind::Standard);
  }

  MenuResult<MenuNode> make_submenu(const std::string& title, bool enabled, app::SubmenuRole,
                                    const std::vector<MenuNode>& entries) override {
    // Checked before any widget is made, so a bad node leaves nothing half built. The entries must
    // not sit in another menu, as a GTK widget has one parent at a time.
    if (!all_exist(entries)) return util::unexpected(failure("no such menu node"));
    GtkWidget* item = gtk_menu_item_new_with_label(title.c_str());
    GtkWidget* menu = gtk_menu_new();
    for (MenuNode entry : entries) gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget_of(entry));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    gtk_widget_set_sensitive(item, enabled);
    return keep(item, app::MenuEntryKind::Submenu);
  }

  // Packs submenu items into a bar. No window shows it until `set_window_menu`; until then the
  // node keeps it alive.
  MenuResult<MenuNode> make_bar(const std::vector<MenuNode>& submenus) override {
    if (!all_exist(submenus)) return util::unexpected(failure("no such menu node"));
    GtkWidget* bar = gtk_menu_bar_new();
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), "orvelle-menu-bar");
    for (MenuNode submenu : submenus) gtk_menu_shell_append(GTK_MENU_SHELL(bar), widget_of(submenu));
    return keep(bar, app::MenuEntryKind::Submenu);
  }

  // Destroying the widget takes it out of its menu and drops its node through `forget_node`. What
  // a bar or submenu contains is destroyed with it, so those nodes end too. An unknown node is
  // ignored.
  void release(MenuNode node) override {
    if (GtkWidget* widget = widget_of(node)) gtk_widget_destroy(widget);
  }

  // Reads kind and node from each child's own data, so the list follows the menu as it now stands,
  // after appends and removals.
  MenuResult<std::vector<app::MenuEntry>> entries(MenuNode node) override {
    GtkWidget* menu = menu_of(node);
    if (!menu) return util::unexpected(failure("no such menu"));
    std::vector<app::MenuEntry> list;
    for (GtkWidget* child : children_of(menu)) list.push_back({kind_of(child), node_of(child)});
    return list;
  }

  // Standard and about items carry no id and give an empty string; only an unknown node is an
  // error.
  MenuResult<std::string> item_id(MenuNode node) override {
    GtkWidget* widget = widget_of(node);
    if (!widget) return util::unexpected(failure("no such menu item"));
    const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kIdKey));
    return std::string(id ? id : "");
  }

  MenuResult<std::string> text(MenuNode node) override {
    GtkWidget* widget = widget_of(node);
    if (!widget || !GTK_IS_MENU_ITEM(widget)) return util::unexpected(failure("no such menu item"));
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    return std::string(label ? label : "");
  }

  // Changes the text only. The id and shortcut are kept on the widget, not in its label, so they
  // stay.
  MenuDone set_text(MenuNode node, const std::string& text) override {
    GtkWidget* widget = widget_of(node);
    if (!widget || !GTK_IS_MENU_ITEM(widget)) return util::unexpected(failure("no such menu item"));
    gtk_menu_item_set_label(GTK_MENU_ITEM(widget), text.c_str());
    return std::monostate{};
  }

  MenuResult<bool> is_enabled(MenuNode node) override {
    GtkWidget* widget = widget_of(node);
    if (!widget) return util::unexpected(failure("no such menu item"));
    return gtk_widget_get_sensitive(widget) != FALSE;
  }

  // Disabling a submenu also takes the shortcuts inside it out of play, because `item_for_key`
  // does not enter it.
  MenuDone set_enabled(MenuNode node, bool enabled) override {
    GtkWidget* widget = widget_of(node);
    if (!widget) return util::unexpected(failure("no such menu item"));
    gtk_widget_set_sensitive(widget, enabled);
    return std::monostate{};
  }

  // Positions count from 0 and include separators: with three entries, 2 is the last and 3 is an
  // error. The entry is destroyed, not just detached, so its node is no longer valid afterwards.
  MenuDone remove_at(MenuNode node, std::size_t position) override {
    GtkWidget* menu = menu_of(node);
    if (!menu) return util::unexpected(failure("no such menu"));
    const auto children = children_of(menu);
    if (position >= children.size()) return util::unexpected(failure("no entry at that position"));
    gtk_widget_destroy(children[position]);
    return std::monostate{};
  }

  // All nodes are checked before the first is added, so a failure leaves the menu as it was.
  MenuDone append(MenuNode node, const std::vector<MenuNode>& items) override {
    GtkWidget* menu = menu_of(node);
    if (!menu || !all_exist(items)) return util::unexpected(failure("no such menu"));
    for (MenuNode item : items) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget_of(item));
      // New GTK 3 widgets are hidden. Entries present when the bar was installed were shown along
      // with it; later ones need this call of their own.
      gtk_widget_show_all(widget_of(item));
    }
    return std::monostate{};
  }

  // Empty both for an unknown window and for one without a bar.
  std::optional<MenuNode> window_menu(const std::string& label) override {
    ShellWindow* window = find_window(label);
    if (!window || !window->menu_bar) return std::nullopt;
    return node_of(window->menu_bar);
  }

  // Takes over the bar whatever happens: on success it belongs to the window, on failure it is
  // released, so the caller must not use or release the node after an error. The window's previous
  // bar is destroyed together with its items, and their nodes with them; `node` must therefore be
  // a different bar.
  MenuDone set_window_menu(const std::string& label, MenuNode node) override {
    GtkWidget* bar = widget_of(node);
    ShellWindow* window = find_window(label);
    if (!window || !window->frame || !bar || !GTK_IS_MENU_BAR(bar)) {
      release(node);
      return util::unexpected(failure(("no window " + label).c_str()));
    }
    if (window->menu_bar) gtk_widget_destroy(window->menu_bar);
    window->menu_bar = bar;
    gtk_box_pack_start(GTK_BOX(window->frame), bar, FALSE, FALSE, 0);
    // Packing puts the bar after what the frame already holds, which would leave it below the
    // page; this moves it to the top.
    gtk_box_reorder_child(GTK_BOX(window->frame), bar, 0);
    gtk_widget_show_all(bar);
    return std::monostate{};
  }

 private:
  // True for an empty list, so an empty bar or submenu can be made.
  static bool all_exist(const std::vector<MenuNode>& list) {
    for (MenuNode node : list)
      if (!widget_of(node)) return false;
    return true;
  }
};

}  // namespace

// One shared layer; its methods other than `run` touch GTK directly and must be called from within
// `run`.
app::MenuLayer& menu_layer() {
  static GtkMenuLayer layer;
  return layer;
}

// Called with a key press; true means an item was activated and the key is used up. Ctrl+W becomes
// `w` with Control, finds Close Window and gives true. Ctrl+Shift+Z becomes `z` with Control and
// Shift, finds only Redo, which the bar leaves to the page, and gives false unless another item
// has that shortcut.
bool activate_menu_shortcut(ShellWindow& window, const GdkEventKey& event) {
  if (!window.menu_bar) return false;
  guint keyval = gdk_keyval_to_lower(event.keyval);
  // The keypad's Enter counts as the main one, the key that shortcuts named "Enter" are stored
  // under.
  if (keyval == GDK_KEY_KP_Enter) keyval = GDK_KEY_Return;
  const guint mods = event.state & kShortcutMods;
  // Without modifiers only function keys get through: F11 reaches Toggle Full Screen, while a bare
  // letter or Delete goes to the page even if an item names it.
  if (mods == 0 && (keyval < GDK_KEY_F1 || keyval > GDK_KEY_F35)) return false;  // typing, not a shortcut
  GtkWidget* item = item_for_key(window.menu_bar, keyval, mods);
  if (!item) return false;
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  return true;
}

// Searches depth first and returns the first item with this id, or null. Disabled items and
// submenus are searched too, unlike in `item_for_key`, so the caller must check whether the item
// is enabled if that matters.
GtkWidget* find_menu_item(GtkWidget* menu, const std::string& id) {
  for (GtkWidget* child : children_of(menu)) {
    if (!GTK_IS_MENU_ITEM(child)) continue;
    const char* own = static_cast<const char*>(g_object_get_data(G_OBJECT(child), kIdKey));
    if (own && id == own) return child;
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(child)))
      if (GtkWidget* found = find_menu_item(submenu, id)) return found;
  }
  return nullptr;
}

// Writes the menu as a JSON array in display order, with nested arrays under "items". Keys without
// a value are left out: an item without an id has no "id", one without a shortcut no "shortcut".
// An empty menu gives an empty array.
nlohmann::ordered_json describe_menu(GtkWidget* menu) {
  auto list = nlohmann::ordered_json::array();
  for (GtkWidget* child : children_of(menu)) {
    nlohmann::ordered_json entry;
    if (GTK_IS_SEPARATOR_MENU_ITEM(child)) {
      // A separator is a menu item to GTK as well, so it is sorted out first and gets this single
      // mark instead of a text and state.
      list.push_back({{"separator", true}});
      continue;
    }
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(child));
    entry["text"] = label ? label : "";
    if (const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(child), kIdKey))) entry["id"] = id;
    entry["enabled"] = gtk_widget_get_sensitive(child) != FALSE;
    if (const guint keyval = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(child), kKeyvalKey))) {
      gchar* shortcut = gtk_accelerator_get_label(
          keyval, GdkModifierType(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(child), kModsKey))));
      entry["shortcut"] = shortcut;
      g_free(shortcut);
    }
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(child))) entry["items"] = describe_menu(submenu);
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace platform
