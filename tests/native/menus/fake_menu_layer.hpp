/*
 * Implements app::MenuLayer over a map from numbers to FakeNode records, with no real windows. The
 * make methods store nodes through add, parents refer to children by number, and drop erases a
 * node together with everything below it. Operations on an existing node look it up with find and
 * report an error when its number is gone. Tests prepare windows and fail_on, run the code under
 * test, and then read the nodes, bars and counters directly.
 */
#pragma once
// Native menus in memory: nodes by number, the bar of each window, and a
// count of every call that changes something, so that tests see what a
// refresh touched. `fail_on` makes the named operation fail from then on.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/menu_layer.hpp"

namespace menus_test {

using app::MenuNode;

// One record serves all kinds of node, so fields that do not apply to a kind keep their defaults;
// a submenu, for example, has an empty id.
struct FakeNode {
  enum class Kind { Item, Submenu, Standard, Bar } kind = Kind::Item;
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<app::MenuAccelerator> accelerator;
  app::StandardMenuItem standard = app::StandardMenuItem::Separator;
  app::SubmenuRole role = app::SubmenuRole::Plain;
  // These are numbers, not nodes: the children live in the layer's map and must be there as long
  // as they are listed here.
  std::vector<MenuNode> children;
};

class FakeMenuLayer final : public app::MenuLayer {
 public:
  std::map<MenuNode, FakeNode> nodes;
  std::map<std::string, MenuNode> window_bars;
  std::set<std::string> windows;  // labels that exist
  std::function<bool(const std::string&)> window_exists;  // instead of `windows`, when set
  // Every created node counts under the one key "make", whatever its kind, so a submenu built with
  // two new items adds 3. The other methods count under their own names.
  std::map<std::string, int> writes;  // calls that change something, by name
  // The names are those passed to fails, such as "make_item", not the "make" key used in the
  // counters. Operations that never ask fails are unaffected by this set.
  std::set<std::string> fail_on;
  int reads = 0;

  int total_writes() const {
    int total = 0;
    for (const auto& [_, count] : writes) total += count;
    return total;
  }
  // Only the counters are cleared; nodes, bars and fail_on stay, so a test can build a menu first
  // and then measure just the refresh.
  void reset_counts() {
    writes.clear();
    reads = 0;
  }

  // The work runs at once on the calling thread, so its effects are visible as soon as this
  // returns.
  void run(std::function<void()> work) override { work(); }

  app::MenuResult<MenuNode> make_item(const std::string& id, const std::string& text, bool enabled,
                                      const std::optional<app::MenuAccelerator>& accelerator) override {
    // The check comes before add, so a failed creation leaves no node and is not counted as a
    // write.
    if (auto failed = fails("make_item")) return *failed;
    FakeNode node;
    node.id = id;
    node.text = text;
    node.enabled = enabled;
    node.accelerator = accelerator;
    return add(std::move(node));
  }
  app::MenuResult<MenuNode> make_standard(app::StandardMenuItem item) override {
    if (auto failed = fails("make_standard")) return *failed;
    FakeNode node;
    node.kind = FakeNode::Kind::Standard;
    node.standard = item;
    return add(std::move(node));
  }
  app::MenuResult<MenuNode> make_about_item(const app::AboutMetadata& about) override {
    // The About item shares the "make_standard" failure name, so failing that operation stops both
    // kinds of creation.
    if (auto failed = fails("make_standard")) return *failed;
    about_shown = about;
    FakeNode node;
    node.kind = FakeNode::Kind::Standard;
    node.text = "About";
    return add(std::move(node));
  }
  app::MenuResult<MenuNode> make_submenu(const std::string& title, bool enabled, app::SubmenuRole role,
                                         const std::vector<MenuNode>& entries) override {
    if (auto failed = fails("make_submenu")) return *failed;
    FakeNode node;
    node.kind = FakeNode::Kind::Submenu;
    node.text = title;
    node.enabled = enabled;
    node.role = role;
    node.children = entries;
    return add(std::move(node));
  }
  app::MenuResult<MenuNode> make_bar(const std::vector<MenuNode>& submenus) override {
    if (auto failed = fails("make_bar")) return *failed;
    FakeNode node;
    node.kind = FakeNode::Kind::Bar;
    node.children = submenus;
    return add(std::move(node));
  }
  void release(MenuNode node) override {
    // The call is counted even if the node is already gone, in which case drop does nothing. A
    // node still listed by a parent must not be released, since drop does not touch the parent's
    // list and reading the entries would then throw.
    ++writes["release"];
    drop(node);
  }

  app::MenuResult<std::vector<app::MenuEntry>> entries(MenuNode menu) override {
    ++reads;
    if (auto failed = fails("entries")) return *failed;
    auto* node = find(menu);
    if (!node) return gone();
    std::vector<app::MenuEntry> list;
    for (MenuNode child : node->children) {
      // The lookup uses at, which throws for a listed child that no longer exists, so a broken
      // tree shows up here instead of being skipped.
      const auto kind = nodes.at(child).kind;
      list.push_back({kind == FakeNode::Kind::Submenu ? app::MenuEntryKind::Submenu
                      : kind == FakeNode::Kind::Item  ? app::MenuEntryKind::Item
                                                      : app::MenuEntryKind::Standard,
                      child});
    }
    return list;
  }
  app::MenuResult<std::string> item_id(MenuNode item) override {
    ++reads;
    auto* node = find(item);
    if (!node) return gone();
    return node->id;
  }
  app::MenuResult<std::string> text(MenuNode item) override {
    ++reads;
    if (auto failed = fails("text")) return *failed;
    auto* node = find(item);
    if (!node) return gone();
    return node->text;
  }
  app::MenuDone set_text(MenuNode item, const std::string& text) override {
    // The attempt is counted before the failure check, so unlike a failed creation, a failed
    // change still appears in the writes. The other methods that change an existing node do the
    // same.
    ++writes["set_text"];
    if (auto failed = fails("set_text")) return *failed;
    auto* node = find(item);
    if (!node) return gone();
    node->text = text;
    return std::monostate{};
  }
  app::MenuResult<bool> is_enabled(MenuNode item) override {
    ++reads;
    if (auto failed = fails("is_enabled")) return *failed;
    auto* node = find(item);
    if (!node) return gone();
    return node->enabled;
  }
  app::MenuDone set_enabled(MenuNode item, bool enabled) override {
    ++writes["set_enabled"];
    if (auto failed = fails("set_enabled")) return *failed;
    auto* node = find(item);
    if (!node) return gone();
    node->enabled = enabled;
    return std::monostate{};
  }
  app::MenuDone remove_at(MenuNode submenu, std::size_t position) override {
    ++writes["remove_at"];
    if (auto failed = fails("remove_at")) return *failed;
    auto* node = find(submenu);
    // An out-of-range position gets the same error as a missing submenu, and nothing is removed.
    if (!node || position >= node->children.size()) return gone();
    // The number is copied before the erase, which would otherwise leave nothing to drop. Later
    // entries move down by one: removing position 0 twice from 4, 5, 6 leaves 6.
    const MenuNode child = node->children[position];
    node->children.erase(node->children.begin() + static_cast<std::ptrdiff_t>(position));
    drop(child);
    return std::monostate{};
  }
  app::MenuDone append(MenuNode submenu, const std::vector<MenuNode>& items) override {
    ++writes["append"];
    if (auto failed = fails("append")) return *failed;
    auto* node = find(submenu);
    if (!node) return gone();
    // Only the numbers are added, at the end and in the given order; the items must have been
    // created before.
    node->children.insert(node->children.end(), items.begin(), items.end());
    return std::monostate{};
  }

  std::optional<MenuNode> window_menu(const std::string& label) override {
    ++reads;
    auto it = window_bars.find(label);
    if (it == window_bars.end()) return std::nullopt;
    return it->second;
  }
  app::MenuDone set_window_menu(const std::string& label, MenuNode bar) override {
    ++writes["set_window_menu"];
    // When window_exists is set it alone decides and the windows set is ignored.
    if (window_exists ? !window_exists(label) : !windows.contains(label)) {
      // The layer takes over the bar even when it refuses it, so the caller has nothing left to
      // release after this error.
      drop(bar);
      return app::MenuDone(util::unexpected("no window " + label));
    }
    // The replaced bar is dropped with its whole tree, so numbers kept from the old menu stop
    // working.
    if (auto it = window_bars.find(label); it != window_bars.end()) drop(it->second);
    window_bars[label] = bar;
    return std::monostate{};
  }

  // Takes the window's bar away, as if it never had one.
  void drop_bar(const std::string& label) {
    // Neither counter changes here, since this is the test altering the window and not the code
    // under test.
    if (auto it = window_bars.find(label); it != window_bars.end()) {
      drop(it->second);
      window_bars.erase(it);
    }
  }

  // The node of the submenu (at any depth) with this title, in the window's bar.
  std::optional<MenuNode> submenu_titled(const std::string& label, const std::string& title) const {
    auto bar = window_bars.find(label);
    if (bar == window_bars.end()) return std::nullopt;
    return find_titled(bar->second, title);
  }

  // Stays empty until an About item has been created successfully, then holds the metadata of the
  // latest one.
  std::optional<app::AboutMetadata> about_shown;

  // The submenu with this title at any depth of `menu`.
  std::optional<MenuNode> find_titled(MenuNode menu, const std::string& title) const {
    // The search goes depth first in menu order: a submenu's own title is tested before its
    // contents, and the first match wins. Items with the same text are passed over, and the
    // starting node must exist because at throws otherwise.
    for (MenuNode child : nodes.at(menu).children) {
      const auto& node = nodes.at(child);
      if (node.kind != FakeNode::Kind::Submenu) continue;
      if (node.text == title) return child;
      if (auto inner = find_titled(child, title)) return inner;
    }
    return std::nullopt;
  }

 private:
  // Carries only an error text and converts to a MenuResult of whichever value type the calling
  // method returns, so fails and gone can serve them all.
  struct Failure {
    std::string text;
    template <class T>
    operator app::MenuResult<T>() const {
      return util::unexpected(text);
    }
  };
  std::optional<Failure> fails(const char* operation) {
    if (!fail_on.contains(operation)) return std::nullopt;
    return Failure{std::string(operation) + " failed"};
  }
  static Failure gone() { return Failure{"no such menu node"}; }

  // Map nodes do not move when others are added, so the pointer remains valid until its own node
  // is dropped.
  FakeNode* find(MenuNode node) {
    auto it = nodes.find(node);
    return it == nodes.end() ? nullptr : &it->second;
  }
  app::MenuResult<MenuNode> add(FakeNode node) {
    ++writes["make"];
    // Numbers only go up and are not reused after a drop, so a stale number cannot reach a newer
    // node. Counting starts at 1, so 0 is never handed out.
    const MenuNode number = next_++;
    nodes.emplace(number, std::move(node));
    return number;
  }
  void drop(MenuNode number) {
    auto it = nodes.find(number);
    if (it == nodes.end()) return;
    // The list is copied because erasing the node destroys it. The node goes first and its
    // children follow by recursion: dropping bar 3, which holds submenu 2 with item 1, erases 3, 2
    // and then 1.
    const auto children = it->second.children;
    nodes.erase(it);
    for (MenuNode child : children) drop(child);
  }

  MenuNode next_ = 1;
};

}  // namespace menus_test
