/*
 * Turns item ids, catalogue rows and item specs into items of the menu layer and gathers them into
 * submenus and bars. Shortcut text goes through parse_accelerator, and an item without a valid
 * shortcut is still made. MenuEntries collects the made nodes together with the first error, and
 * submenu, bar or take then passes them on. Until that succeeds the nodes belong to MenuEntries,
 * whose destructor releases them.
 */
#include "menu_bar_and_events/menu_items.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace menus {
namespace {

// The casts matter: std::tolower is undefined for negative values other than EOF, and a plain char
// may be negative for bytes from 0x80 up.
bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Matching ignores case, but the spelling here is what the caller gets: "pageup" becomes "PageUp".
// "Plus" needs a name because parse_accelerator splits at '+'.
constexpr std::array<std::string_view, 16> kKeyNames{"Enter", "Tab",  "Space",  "Escape", "Backspace", "Delete",
                                                     "Insert", "Up",  "Down",   "Left",   "Right",     "Home",
                                                     "End",   "PageUp", "PageDown", "Plus"};

std::optional<std::string> key_name(std::string_view token) {
  // A single character is lower-cased, so "S" and "s" are the same key. The blank and control
  // characters are refused; the space key is written "Space".
  if (token.size() == 1) {
    const auto c = static_cast<unsigned char>(token.front());
    if (c <= 0x20 || c >= 0x7f) return std::nullopt;
    return std::string(1, static_cast<char>(std::tolower(c)));
  }
  for (std::string_view name : kKeyNames)
    if (same_letters(token, name)) return std::string(name);
  if (same_letters(token, "Return")) return "Enter";
  if (same_letters(token, "Esc")) return "Escape";
  // F1 to F24.
  if ((token.front() == 'F' || token.front() == 'f') && token.size() <= 3 &&
      std::all_of(token.begin() + 1, token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // At most two digits reach this line, so stoi cannot overflow. "F12" gives 12, while "F25" and
    // "F05" are refused by the test below.
    const int number = std::stoi(std::string(token.substr(1)));
    if (number >= 1 && number <= 24 && token[1] != '0') return "F" + std::to_string(number);
  }
  return std::nullopt;
}

bool apply_modifier(std::string_view token, app::MenuAccelerator& accelerator) {
  // These four names share one control flag, so repeating or mixing them changes nothing.
  for (std::string_view name : {"CmdOrCtrl", "CommandOrControl", "Ctrl", "Control"}) {
    if (same_letters(token, name)) return accelerator.control = true;
  }
  if (same_letters(token, "Alt")) return accelerator.alt = true;
  if (same_letters(token, "Shift")) return accelerator.shift = true;
  return false;
}

MenuResult<MenuNode> make_global(const MenuApp& app, GlobalWindowMenuItemId id, const std::string& text) {
  const auto& row = get_global_menu_bar_item(id);
  return app.layer.make_item(to_id(GlobalItem{id}), text, true, parse_accelerator(row.accelerator));
}

}  // namespace

// Tokens before the last '+' must be modifiers and the last one must be a key. "CmdOrCtrl+Shift+S"
// sets control and shift and leaves the key "s"; "S+Ctrl" fails at its first token because "S" is
// no modifier.
std::optional<app::MenuAccelerator> parse_accelerator(std::string_view text) {
  app::MenuAccelerator accelerator;
  std::optional<std::string> key;
  while (true) {
    const auto plus = text.find('+');
    const std::string_view token = text.substr(0, plus);
    if (plus == std::string_view::npos) {
      key = key_name(token);
      break;
    }
    if (!apply_modifier(token, accelerator)) return std::nullopt;
    text.remove_prefix(plus + 1);
  }
  if (!key) return std::nullopt;
  accelerator.key = std::move(*key);
  return accelerator;
}

MenuResult<MenuNode> get_global_menu_item(const MenuApp& app, GlobalWindowMenuItemId id) {
  return make_global(app, id, std::string(get_global_menu_bar_item(id).text));
}

MenuResult<MenuNode> get_global_menu_item_with_text(const MenuApp& app, GlobalWindowMenuItemId id,
                                                    const std::string& text) {
  return make_global(app, id, text);
}

MenuResult<MenuNode> get_document_menu_item(const MenuApp& app, DocumentMenuItemId id, const std::string& window_label,
                                            ShowViewMode mode) {
  const auto& row = get_document_menu_bar_item(id);
  return app.layer.make_item(to_id(DocumentItem{id, window_label}), std::string(row.text), enabled_in(id, mode),
                             parse_accelerator(row.accelerator));
}

MenuResult<std::vector<MenuNode>> build_menu_items_from_specs(const MenuApp& app, const ItemSpecs& specs) {
  MenuEntries items(app.layer);
  for (const auto& spec : specs) {
    items.add([&] {
      std::optional<app::MenuAccelerator> accelerator;
      const auto id = from_id(spec.id);
      if (const auto* add_cue = id ? std::get_if<AddCueItem>(&*id) : nullptr) {
        // Category 3 gives control with the key "3". For category 12 the token "12" is neither one
        // character nor a key name, so the item is made without a shortcut.
        accelerator = parse_accelerator("CmdOrCtrl+" + std::to_string(add_cue->category_number));
      }
      return app.layer.make_item(spec.id, spec.text, spec.enabled, accelerator);
    });
  }
  return items.take();
}

MenuEntries::~MenuEntries() {
  for (MenuNode node : nodes_) layer_.release(node);
}

MenuEntries& MenuEntries::standard(app::StandardMenuItem item) {
  return add([&] { return layer_.make_standard(item); });
}

void MenuEntries::keep(MenuResult<MenuNode> made) {
  if (made) {
    nodes_.push_back(*made);
  } else {
    // Nodes made before the failure stay in the list for the destructor to release.
    error_ = std::move(made.error());
  }
}

void MenuEntries::keep(MenuResult<std::vector<MenuNode>> made) {
  if (made) {
    nodes_.insert(nodes_.end(), made->begin(), made->end());
  } else {
    error_ = std::move(made.error());
  }
}

// Clearing only on success keeps ownership single: after a failure the children are still ours and
// the destructor releases them, after a success it must not touch them.
MenuResult<MenuNode> MenuEntries::hand_over(MenuResult<MenuNode> made) {
  if (made) nodes_.clear();  // now the new menu's
  return made;
}

MenuResult<MenuNode> MenuEntries::submenu(const std::string& title, bool enabled, app::SubmenuRole role) {
  // Tested first, so a list cut short by a failure never becomes a submenu.
  if (error_) return util::unexpected(*error_);
  return hand_over(layer_.make_submenu(title, enabled, role, nodes_));
}

MenuResult<MenuNode> MenuEntries::bar() {
  if (error_) return util::unexpected(*error_);
  return hand_over(layer_.make_bar(nodes_));
}

MenuResult<std::vector<MenuNode>> MenuEntries::take() {
  if (error_) return util::unexpected(*error_);
  // Leaves the list empty: the caller now owns the nodes and the destructor releases none.
  return std::exchange(nodes_, {});
}

}  // namespace menus
