#pragma once
// Making the plain items of every bar: the fixed items from their catalogue
// rows, the generated ones from item specs, and the lists that a submenu or
// a bar is made of. Only making: nothing here places or keeps an item.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/menu_layer.hpp"
#include "menu_bar_and_events/menu_catalogues.hpp"

namespace menus {

using app::MenuNode;
using app::MenuResult;

// The menu layer with what every bar shows of the application.
struct MenuApp {
  app::MenuLayer& layer;
  std::string product_name;
  app::AboutMetadata about;
};

// "CmdOrCtrl" and "Ctrl" both mean Control here; "Alt" and "Shift" as
// named; the key is one printable character or a key name ("Enter", "F4").
// Anything else, the empty text included, gives no shortcut.
std::optional<app::MenuAccelerator> parse_accelerator(std::string_view text);

// One wanted plain item: what generated submenus are made from and what an
// installed submenu is compared with.
struct ItemSpec {
  std::string id;
  std::string text;
  bool enabled = true;
  bool operator==(const ItemSpec&) const = default;
};
using ItemSpecs = std::vector<ItemSpec>;

MenuResult<MenuNode> get_global_menu_item(const MenuApp& app, GlobalWindowMenuItemId id);
MenuResult<MenuNode> get_global_menu_item_with_text(const MenuApp& app, GlobalWindowMenuItemId id,
                                                    const std::string& text);
// Enabled exactly when the row's mask allows `mode`.
MenuResult<MenuNode> get_document_menu_item(const MenuApp& app, DocumentMenuItemId id, const std::string& window_label,
                                            ShowViewMode mode);
// An add-cue spec gets "CmdOrCtrl+" and its number as shortcut; others none.
MenuResult<std::vector<MenuNode>> build_menu_items_from_specs(const MenuApp& app, const ItemSpecs& specs);

// The entries of one submenu or bar while they are made: the first failure
// ends the making (later steps do nothing) and everything made so far is
// released unless it was handed over.
class MenuEntries {
 public:
  explicit MenuEntries(app::MenuLayer& layer) : layer_(layer) {}
  MenuEntries(const MenuEntries&) = delete;
  MenuEntries& operator=(const MenuEntries&) = delete;
  ~MenuEntries();

  // `make` runs only while nothing has failed; it answers a node or a list of them.
  template <class Make>
  MenuEntries& add(Make make) {
    if (!error_) keep(make());
    return *this;
  }
  MenuEntries& standard(app::StandardMenuItem item);
  MenuEntries& separator() { return standard(app::StandardMenuItem::Separator); }

  MenuResult<MenuNode> submenu(const std::string& title, bool enabled,
                               app::SubmenuRole role = app::SubmenuRole::Plain);
  MenuResult<MenuNode> bar();
  MenuResult<std::vector<MenuNode>> take();

 private:
  void keep(MenuResult<MenuNode> made);
  void keep(MenuResult<std::vector<MenuNode>> made);
  MenuResult<MenuNode> hand_over(MenuResult<MenuNode> made);

  app::MenuLayer& layer_;
  std::vector<MenuNode> nodes_;
  std::optional<std::string> error_;
};

}  // namespace menus
