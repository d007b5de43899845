#pragma once
// The fake menu layer with the application's name, and the inputs of a
// show's menus: the four categories a new show has, all visible, and two
// recent files of which the second is gone.
#include <gtest/gtest.h>

#include "menu_bar_and_events/document_window_menu_bars.hpp"
#include "menu_dump.hpp"

namespace menus_test {

using namespace menus;

inline DocumentMenuInputs show_inputs(ShowViewMode mode = ShowViewMode::editMode) {
  DocumentMenuInputs inputs;
  inputs.mode = mode;
  inputs.categories = file_struct::get_default_cue_categories();
  for (const auto& category : inputs.categories) inputs.visible_category_ids.push_back(category.id);
  inputs.recent_files = {{"/shows/Storm.shw", RecentFileStatus::exists}, {"/shows/Gone.shw", RecentFileStatus::missing}};
  return inputs;
}

inline file_struct::CueCategory category(int n, std::string name) {
  file_struct::CueCategory category;
  char id[40];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", 900 + n);
  category.id = file_struct::CueCategoryId::from_literal(id);
  category.full_name = std::move(name);
  return category;
}

// A yes-or-no answer of the menu layer as text, its error included.
inline std::string answer(const MenuResult<bool>& result) {
  return result ? (*result ? "true" : "false") : "error: " + result.error();
}

struct MenuFixture : ::testing::Test {
  FakeMenuLayer layer;
  MenuApp app{layer, "Orvelle", app::AboutMetadata{"Orvelle", "1.2.3", {"Orvelle Ltd"}, std::nullopt}};

  MenuNode made(MenuResult<MenuNode> bar) {
    EXPECT_TRUE(bar.has_value()) << (bar ? "" : bar.error());
    return bar ? *bar : 0;
  }
  // Makes the bar and puts it on the window, as the desktop would show it.
  MenuNode installed(const std::string& label, MenuResult<MenuNode> bar) {
    layer.windows.insert(label);
    const MenuNode node = made(std::move(bar));
    EXPECT_TRUE(layer.set_window_menu(label, node).has_value());
    layer.reset_counts();
    return node;
  }
  std::string bar_of(const std::string& label) { return dump(layer, layer.window_bars.at(label)); }
};

}  // namespace menus_test
