/*
 * Builds the two menu bars a document window can have: the full one for the script window and a
 * shorter one for the others. Each builder fills a MenuEntries in display order and closes it as a
 * submenu or a bar, while DocumentItems adds the items tied to a window label and mode. The
 * category submenus come in two steps, first specs from the inputs and then menu items, so that an
 * update in place can work from the same specs.
 */
#include "menu_bar_and_events/document_window_menu_bars.hpp"

#include <algorithm>

#include "menu_bar_and_events/menu_walks.hpp"

namespace menus {
namespace {

using app::StandardMenuItem;
using Id = DocumentMenuItemId;

bool is_visible(const DocumentMenuInputs& inputs, const file_struct::CueCategoryId& id) {
  const auto& visible = inputs.visible_category_ids;
  return std::find(visible.begin(), visible.end(), id) != visible.end();
}

// With 12 categories this gives 9, with 4 it gives 4. The bound also keeps the position within the
// std::uint8_t used for item numbers.
std::size_t listed_categories(const DocumentMenuInputs& inputs) {
  return std::min(inputs.categories.size(), kMenuCategoryLimit);
}

// Adds the document items in order, for one window and mode.
class DocumentItems {
 public:
  // Keeps references only, so app, entries and window must outlive it. It writes into the caller's
  // MenuEntries, so items the caller adds there directly fall into the same order.
  DocumentItems(const MenuApp& app, MenuEntries& entries, const DocumentBarWindow& window)
      : app_(app), entries_(entries), window_(window) {}

  DocumentItems& operator()(Id id) {
    entries_.add([&] { return get_document_menu_item(app_, id, window_.label, window_.mode); });
    return *this;
  }
  DocumentItems& separator() {
    entries_.separator();
    return *this;
  }

 private:
  const MenuApp& app_;
  MenuEntries& entries_;
  const DocumentBarWindow& window_;
};

// New, Open, Open Recent, Save, Save As: the start of both File submenus.
void add_file_commands(const MenuApp& app, MenuEntries& items, const DocumentBarWindow& window,
                       const RecentFiles& files) {
  DocumentItems add(app, items, window);
  add(Id::New)(Id::Open);
  // Goes through items instead of add because it is a submenu, not a document item; both fill the
  // same list, so it lands between Open and Save.
  items.add([&] { return build_recent_files_submenu(app, window.label, files, open_recent_enabled(window.mode)); });
  add(Id::Save)(Id::SaveAs);
}

MenuResult<MenuNode> view_submenu(const MenuApp& app, const DocumentBarWindow& window, bool script_window) {
  MenuEntries items(app.layer);
  DocumentItems add(app, items, window);
  if (script_window) add(Id::GoToCue)(Id::Find)(Id::ZoomIn)(Id::ZoomOut);
  items.standard(StandardMenuItem::Fullscreen).separator();
  add(Id::ToggleEditPerformanceMode);
  return items.submenu("View", true);
}

MenuResult<MenuNode> script_file_submenu(const MenuApp& app, const DocumentBarWindow& window,
                                         const RecentFiles& files) {
  MenuEntries items(app.layer);
  add_file_commands(app, items, window, files);
  DocumentItems(app, items, window)
      .separator()(Id::Import)(Id::Merge)
      .separator()(Id::ExportPDF)(Id::ExportTable)(Id::Settings)(Id::AboutShowFile);
  return items.submenu("File", true);
}

MenuResult<MenuNode> script_edit_submenu(const MenuApp& app, const DocumentBarWindow& window,
                                         const DocumentMenuInputs& inputs) {
  MenuEntries items(app.layer);
  DocumentItems add(app, items, window);
  add(Id::Undo)(Id::Redo).separator();
  add_cut_copy_paste(items);
  add(Id::SelectAll)(Id::ClearCueSelection).separator();
  // update_document_menu_in_place looks for this submenu to recognise the script window's bar, so
  // it has to be added even when the show has no categories; it is then disabled.
  items.add([&] { return build_add_cue_submenu(app, window.label, inputs); });
  add.separator()(Id::RenumberCues);
  items.add([&] { return build_renumber_in_category_submenu(app, window.label, inputs); });
  add(Id::EditPerformanceLayout);
  return items.submenu("Edit", true);
}

MenuResult<MenuNode> generic_edit_submenu(const MenuApp& app) {
  MenuEntries items(app.layer);
  // Uses the standard Select All, where the script window has a document item with its own id, so
  // neither label nor mode is needed.
  add_cut_copy_paste(items).standard(StandardMenuItem::SelectAll);
  return items.submenu("Edit", true);
}

MenuResult<MenuNode> submenu_of_specs(const MenuApp& app, const ItemSpecs& specs, std::string_view title,
                                      bool enabled) {
  MenuEntries items(app.layer);
  items.add([&] { return build_menu_items_from_specs(app, specs); });
  return items.submenu(std::string(title), enabled);
}

}  // namespace

bool open_recent_enabled(ShowViewMode mode) { return mode != ShowViewMode::performanceMode; }

// The mode plays no part here: outside edit mode the submenu stays enabled while its items are
// disabled.
bool add_cue_submenu_enabled(const DocumentMenuInputs& inputs) { return !inputs.categories.empty(); }

bool renumber_in_category_submenu_enabled(const DocumentMenuInputs& inputs) {
  // Borrows the mode rule of the Renumber Cues item, so the two are enabled and disabled together
  // as long as there is a category.
  return !inputs.categories.empty() && enabled_in(Id::RenumberCues, inputs.mode);
}

ItemSpecs build_add_cue_item_specs(const std::string& window_label, const DocumentMenuInputs& inputs) {
  ItemSpecs specs;
  for (std::size_t i = 0; i < listed_categories(inputs); ++i) {
    const auto& category = inputs.categories[i];
    // The number is the position in show order, not the category's own id, and bring_item_to_mode
    // turns it back into an index. After a reorder the same number means another category.
    const auto number = static_cast<std::uint8_t>(i + 1);
    const bool visible = is_visible(inputs, category.id);
    // A third category named Sound that is hidden becomes "3: Sound (not visible)" and is
    // disabled; when visible it reads "3: Sound" and is enabled in edit mode only.
    std::string text = std::to_string(number) + ": " + category.full_name;
    if (!visible) text += " (not visible)";
    specs.push_back({to_id(AddCueItem{number, window_label}), std::move(text),
                     visible && inputs.mode == ShowViewMode::editMode});
  }
  return specs;
}

ItemSpecs build_renumber_in_category_item_specs(const std::string& window_label, const DocumentMenuInputs& inputs) {
  ItemSpecs specs;
  for (std::size_t i = 0; i < listed_categories(inputs); ++i) {
    const auto& category = inputs.categories[i];
    // Enabled by visibility alone, since the mode is applied to the whole submenu. The text is the
    // bare name, without the number that Add Cue puts in front.
    specs.push_back({to_id(RenumberCuesInCategoryItem{static_cast<std::uint8_t>(i + 1), window_label}),
                     category.full_name, is_visible(inputs, category.id)});
  }
  return specs;
}

MenuResult<MenuNode> build_add_cue_submenu(const MenuApp& app, const std::string& window_label,
                                           const DocumentMenuInputs& inputs) {
  return submenu_of_specs(app, build_add_cue_item_specs(window_label, inputs), kAddCueTitle,
                          add_cue_submenu_enabled(inputs));
}

MenuResult<MenuNode> build_renumber_in_category_submenu(const MenuApp& app, const std::string& window_label,
                                                        const DocumentMenuInputs& inputs) {
  return submenu_of_specs(app, build_renumber_in_category_item_specs(window_label, inputs), kRenumberInCategoryTitle,
                          renumber_in_category_submenu_enabled(inputs));
}

MenuResult<MenuNode> pdf_view_menu_bar(const MenuApp& app, const std::string& window_label,
                                       const DocumentMenuInputs& inputs) {
  const DocumentBarWindow window{window_label, inputs.mode};
  MenuEntries submenus(app.layer);
  // The order of these calls is the order in the bar. The lambdas refer to the local window, which
  // lives until bar() has returned.
  submenus.add([&] { return build_app_submenu(app, &window); })
      .add([&] { return script_file_submenu(app, window, inputs.recent_files); })
      .add([&] { return script_edit_submenu(app, window, inputs); })
      .add([&] { return view_submenu(app, window, true); })
      .add([&] { return build_window_submenu(app, &window); })
      .add([&] { return build_help_submenu(app); });
  return submenus.bar();
}

MenuResult<MenuNode> generic_document_window_menu_bar(const MenuApp& app, const std::string& window_label,
                                                      const RecentFiles& files, ShowViewMode mode) {
  const DocumentBarWindow window{window_label, mode};
  MenuEntries submenus(app.layer);
  submenus.add([&] { return build_app_submenu(app); })
      .add([&] {
        MenuEntries items(app.layer);
        add_file_commands(app, items, window, files);
        return items.submenu("File", true);
      })
      .add([&] { return generic_edit_submenu(app); })
      .add([&] { return view_submenu(app, window, false); })
      .add([&] { return build_window_submenu(app, &window); })
      .add([&] { return build_help_submenu(app); });
  return submenus.bar();
}

}  // namespace menus
