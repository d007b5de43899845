#pragma once
// The bars of a document's windows: the script window's full bar, with the
// "Add Cue" and "Renumber Cues in Category" submenus made from the show's
// cue categories, and the shorter bar of its widgets and OSC-log windows.
// Every document item carries the window's label in its id and is enabled
// by the local user's view mode.
#include <vector>

#include "file_struct/cue_category.hpp"
#include "menu_bar_and_events/shared_submenus.hpp"

namespace menus {

// What a document's bars are made from; the document actor keeps it.
struct DocumentMenuInputs {
  ShowViewMode mode = ShowViewMode::editMode;
  RecentFiles recent_files;
  std::vector<file_struct::CueCategory> categories;  // in show order
  std::vector<file_struct::CueCategoryId> visible_category_ids;
  bool operator==(const DocumentMenuInputs&) const = default;
};

// The menus list at most the first nine categories, numbered from 1.
inline constexpr std::size_t kMenuCategoryLimit = 9;

ItemSpecs build_add_cue_item_specs(const std::string& window_label, const DocumentMenuInputs& inputs);
ItemSpecs build_renumber_in_category_item_specs(const std::string& window_label, const DocumentMenuInputs& inputs);
// Enabled when the show has a category (its items carry the mode's rule).
bool add_cue_submenu_enabled(const DocumentMenuInputs& inputs);
// Enabled when the show has a category and "Renumber Cues" is enabled.
bool renumber_in_category_submenu_enabled(const DocumentMenuInputs& inputs);
// "Open Recent" follows the view mode: not in performance mode.
bool open_recent_enabled(ShowViewMode mode);

MenuResult<MenuNode> build_add_cue_submenu(const MenuApp& app, const std::string& window_label,
                                           const DocumentMenuInputs& inputs);
MenuResult<MenuNode> build_renumber_in_category_submenu(const MenuApp& app, const std::string& window_label,
                                                        const DocumentMenuInputs& inputs);

MenuResult<MenuNode> pdf_view_menu_bar(const MenuApp& app, const std::string& window_label,
                                       const DocumentMenuInputs& inputs);
MenuResult<MenuNode> generic_document_window_menu_bar(const MenuApp& app, const std::string& window_label,
                                                      const RecentFiles& files, ShowViewMode mode);

}  // namespace menus
