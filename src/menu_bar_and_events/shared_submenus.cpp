/*
 * Builds the submenus that several bars have in common and derives the recent-file entries from a
 * list of files. Each builder fills a local MenuEntries and closes it with submenu, so a failure
 * at any step returns the error and releases what was made. The recent-file specs come from one
 * function, which lets a refresh compare an installed submenu with the same specs it was built
 * from. A window pointer given to the App or Window builder adds one document item, and null
 * leaves it out.
 */
#include "menu_bar_and_events/shared_submenus.hpp"

#include <algorithm>
#include <filesystem>
#include <span>

#include "util/utf8.hpp"

namespace menus {

using app::StandardMenuItem;

std::string recent_file_menu_text(const std::string& path) {
  // A trailing separator does not count as a component.
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  // "/shows/Gala/" was trimmed to "/shows/Gala" and gives "Gala". The path "/" keeps its only
  // character, has no file name, and is therefore shown whole.
  const std::string name = std::filesystem::path(trimmed).filename().string();
  if (name.empty() || name == "." || name == ".." || !util::is_valid_utf8(name)) return path;
  return name;
}

ItemSpecs recent_file_menu_specs(const std::string& window_label, const RecentFiles& files, bool enabled) {
  // The placeholder is disabled whatever the caller asks for.
  if (files.empty()) return {{std::string(kEmptyRecentFilesId), std::string(kNoRecentFilesText), false}};
  ItemSpecs specs;
  // With 35 files this is 20, with 3 files it is 3. The minimum is required, since first() must
  // not ask for more than the span holds.
  const std::size_t shown = std::min(files.size(), kRecentFilesShown);
  for (const auto& file : std::span(files).first(shown)) {
    specs.push_back({to_id(RecentFileItem{window_label, file.path}), recent_file_menu_text(file.path),
                     enabled && file.status == RecentFileStatus::exists});
  }
  return specs;
}

MenuResult<std::vector<MenuNode>> build_recent_file_menu_items(const MenuApp& app, const std::string& window_label,
                                                               const RecentFiles& files, bool enabled) {
  MenuEntries items(app.layer);
  for (const auto& spec : recent_file_menu_specs(window_label, files, enabled)) {
    // No shortcut is passed. The lambda runs inside add, so capturing the loop variable by
    // reference is fine.
    items.add([&] { return app.layer.make_item(spec.id, spec.text, spec.enabled, std::nullopt); });
  }
  return items.take();
}

MenuResult<MenuNode> build_recent_files_submenu(const MenuApp& app, const std::string& window_label,
                                                const RecentFiles& files, bool enabled) {
  MenuEntries items(app.layer);
  items.add([&] { return build_recent_file_menu_items(app, window_label, files, enabled); });
  // The flag governs the submenu itself as well as its items, so a disabled list cannot be opened
  // through an enabled title.
  return items.submenu(std::string(kOpenRecentTitle), enabled);
}

MenuResult<MenuNode> build_help_submenu(const MenuApp& app) {
  MenuEntries items(app.layer);
  items.add([&] { return get_global_menu_item(app, GlobalWindowMenuItemId::Documentation); })
      .add([&] { return get_global_menu_item(app, GlobalWindowMenuItemId::Website); });
  return items.submenu(std::string(kHelpTitle), true, app::SubmenuRole::Help);
}

app::AboutMetadata build_about_metadata(const app::AppContext& context) {
  app::AboutMetadata about;
  about.name = context.product_name;
  about.version = context.package.version_text;
  // The authors text becomes one entry as it stands; an empty text adds no entry rather than a
  // blank one.
  if (!context.package.authors.empty()) about.authors.push_back(context.package.authors);
  return about;
}

// The result refers to the layer without owning it, so the layer must outlive it. The product name
// is the struct's own string.
MenuApp menu_app(app::MenuLayer& layer, const app::AppContext& context) {
  return MenuApp{layer, context.product_name, build_about_metadata(context)};
}

MenuResult<MenuNode> build_app_submenu(const MenuApp& app, const DocumentBarWindow* settings_for) {
  MenuEntries items(app.layer);
  items.add([&] { return app.layer.make_about_item(app.about); })
      .add([&] { return get_global_menu_item(app, GlobalWindowMenuItemId::Update); })
      .separator()
      .add([&] { return get_global_menu_item(app, GlobalWindowMenuItemId::Acknowledgements); })
      .separator();
  // The separator belongs to the optional item. Adding it outside this block would put two
  // separators in a row in bars without a document window.
  if (settings_for) {
    items.add([&] {
      return get_document_menu_item(app, DocumentMenuItemId::Settings, settings_for->label, settings_for->mode);
    });
    items.separator();
  }
  items.add([&] {
    return get_global_menu_item_with_text(app, GlobalWindowMenuItemId::Quit, "Quit " + app.product_name);
  });
  return items.submenu(app.product_name, true);
}

MenuResult<MenuNode> build_window_submenu(const MenuApp& app, const DocumentBarWindow* widgets_for) {
  MenuEntries items(app.layer);
  items.standard(StandardMenuItem::Minimize).standard(StandardMenuItem::Zoom).separator();
  // As in the App submenu, item and separator come or go together, so Close Window always follows
  // exactly one separator.
  if (widgets_for) {
    items.add([&] {
      return get_document_menu_item(app, DocumentMenuItemId::OpenWidgetsWindow, widgets_for->label, widgets_for->mode);
    });
    items.separator();
  }
  items.standard(StandardMenuItem::CloseWindow);
  return items.submenu(std::string(kWindowTitle), true, app::SubmenuRole::Window);
}

// Returns the list it was given so that further steps can be chained; the list goes on owning the
// nodes.
MenuEntries& add_cut_copy_paste(MenuEntries& entries) {
  return entries.standard(StandardMenuItem::Cut).standard(StandardMenuItem::Copy).standard(StandardMenuItem::Paste);
}

}  // namespace menus
