#pragma once
// What the core asks of the desktop's native menus: menu bars, submenus and
// plain items with a text id, read and changed in place, and the bar each
// window carries. The platform layer implements it on GTK; tests use fakes.
// No GTK type crosses this header.
//
// Nodes belong to the thread that owns the native menus: every operation
// except `run` must be called inside work handed to `run`. A node stays
// valid until it, or the menu holding it, is released, removed or replaced.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "util/expected.hpp"

namespace app {

using MenuNode = std::uint64_t;

// Failures are the native layer's message.
template <class T>
using MenuResult = util::Expected<T, std::string>;
using MenuDone = MenuResult<std::monostate>;

// Standard items carry no application id: the platform gives their text,
// shortcut and action. A separator counts as one.
enum class MenuEntryKind { Item, Submenu, Standard };

struct MenuEntry {
  MenuEntryKind kind = MenuEntryKind::Item;
  MenuNode node = 0;
};

enum class StandardMenuItem {
  Separator,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Fullscreen,
  Minimize,
  Zoom,
  CloseWindow,
};

// The application's Window and Help menus are marked, so that the desktop
// may add its own entries to them.
enum class SubmenuRole { Plain, Window, Help };

// A shortcut: modifiers and one key, either a single printable character
// (lower case for letters) or a key name ("Enter", "F4", ...).
struct MenuAccelerator {
  bool control = false;
  bool alt = false;
  bool shift = false;
  std::string key;
  bool operator==(const MenuAccelerator&) const = default;
};

// What the standard About item shows.
struct AboutMetadata {
  std::string name;
  std::string version;
  std::vector<std::string> authors;  // empty: the platform's default
  std::optional<std::string> copyright;
  bool operator==(const AboutMetadata&) const = default;
};

class MenuLayer {
 public:
  virtual ~MenuLayer() = default;

  // Runs `work` on the menus' thread (at once when already there).
  virtual void run(std::function<void()> work) = 0;

  virtual MenuResult<MenuNode> make_item(const std::string& id, const std::string& text, bool enabled,
                                         const std::optional<MenuAccelerator>& accelerator) = 0;
  virtual MenuResult<MenuNode> make_standard(StandardMenuItem item) = 0;
  virtual MenuResult<MenuNode> make_about_item(const AboutMetadata& about) = 0;
  // The entries move into the new submenu (or bar) on success.
  virtual MenuResult<MenuNode> make_submenu(const std::string& title, bool enabled, SubmenuRole role,
                                            const std::vector<MenuNode>& entries) = 0;
  virtual MenuResult<MenuNode> make_bar(const std::vector<MenuNode>& submenus) = 0;
  // Drops a node that was made but never placed, with everything in it.
  virtual void release(MenuNode node) = 0;

  // The entries of a bar or submenu, in order.
  virtual MenuResult<std::vector<MenuEntry>> entries(MenuNode menu) = 0;
  virtual MenuResult<std::string> item_id(MenuNode item) = 0;
  // An item's text or a submenu's title.
  virtual MenuResult<std::string> text(MenuNode node) = 0;
  virtual MenuDone set_text(MenuNode node, const std::string& text) = 0;
  virtual MenuResult<bool> is_enabled(MenuNode node) = 0;
  virtual MenuDone set_enabled(MenuNode node, bool enabled) = 0;
  virtual MenuDone remove_at(MenuNode submenu, std::size_t position) = 0;
  // The items move into the submenu on success.
  virtual MenuDone append(MenuNode submenu, const std::vector<MenuNode>& items) = 0;

  // The bar a window carries, if any (none for a window that does not exist).
  virtual std::optional<MenuNode> window_menu(const std::string& window_label) = 0;
  // Puts `bar` on the window in place of its current one, which is dropped.
  // On failure (no such window) `bar` is released.
  virtual MenuDone set_window_menu(const std::string& window_label, MenuNode bar) = 0;
};

}  // namespace app
