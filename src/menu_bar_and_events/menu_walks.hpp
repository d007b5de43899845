#pragma once
// The steps every in-place refresh is made of. Each changes the native menu
// only where it differs from what is wanted, so refreshing a bar that is
// already right costs reads alone.
#include <functional>

#include "menu_bar_and_events/menu_items.hpp"

namespace menus {

inline constexpr std::string_view kAddCueTitle = "Add Cue";
inline constexpr std::string_view kRenumberInCategoryTitle = "Renumber Cues in Category";

// Sets the flag when it differs, or when it cannot be read.
app::MenuDone bring_enabled(app::MenuLayer& layer, MenuNode node, bool wanted);
// Sets the text when it differs; a failed read is an error.
app::MenuDone bring_text(app::MenuLayer& layer, MenuNode node, const std::string& wanted);

// Whether the submenu holds exactly these plain items, in this order.
MenuResult<bool> submenu_items_match(app::MenuLayer& layer, MenuNode submenu, const ItemSpecs& specs);

using MakeItems = std::function<MenuResult<std::vector<MenuNode>>()>;
// Empties the submenu, then appends what `make` makes. A failure to make
// leaves the submenu empty.
app::MenuDone replace_items(app::MenuLayer& layer, MenuNode submenu, const MakeItems& make);
// Replaces the items only when they do not match `specs`.
app::MenuDone bring_items(app::MenuLayer& layer, MenuNode submenu, const ItemSpecs& specs, const MakeItems& make);

// Whether a submenu with this title stands anywhere in the entries; a
// submenu whose title or entries cannot be read is passed over.
bool contains_submenu_titled(app::MenuLayer& layer, const std::vector<app::MenuEntry>& entries,
                             std::string_view title);

}  // namespace menus
