// Installed bars brought up to date in place: nothing is touched when
// nothing changed, a change touches only what it concerns, the result is
// always the bar a fresh build would make, and a bar of the wrong shape or
// of another window is made afresh instead.
#include <set>

#include "menu_bar_and_events/document_menu_update.hpp"
#include "menu_bar_and_events/global_window_menu_bars.hpp"
#include "menu_bar_and_events/menu_walks.hpp"
#include "menu_test_support.hpp"

namespace menus_test {
namespace {

using M = ShowViewMode;
using window_labels::DocumentWindowType;

// Checks that an installed bar can be changed to fit new inputs without being replaced. A test
// usually installs a bar, which also resets the layer's counters, changes the inputs, refreshes,
// and compares the window's bar with one built for those inputs in a separate layer. The counts of
// reads and writes then show how the result was reached. Where a bar cannot be updated, the
// refresh reports Rebuilt and the window has to show a new one.
constexpr const char* kScript = "Document:1-Pdf";
constexpr const char* kWidgets = "Document:1-Widgets";

struct InPlace : MenuFixture {
  // What a fresh build for these inputs shows.
  std::string fresh(const std::string& label, DocumentWindowType kind, const DocumentMenuInputs& inputs) {
    // A layer of its own keeps this build out of the counters and away from any failure set on the
    // fixture's layer, so fresh() also works while an operation there is made to fail.
    FakeMenuLayer other;
    MenuApp other_app{other, app.product_name, app.about};
    auto bar = kind == DocumentWindowType::Pdf
                   ? pdf_view_menu_bar(other_app, label, inputs)
                   : generic_document_window_menu_bar(other_app, label, inputs.recent_files, inputs.mode);
    return dump(other, *bar);
  }

  MenuRefresh refresh(const std::string& label, DocumentWindowType kind, const DocumentMenuInputs& inputs) {
    auto refreshed = refresh_document_window_menu(app, label, kind, inputs);
    EXPECT_TRUE(refreshed.has_value()) << (refreshed ? "" : refreshed.error());
    // After an error the test has already failed; this value merely lets it go on.
    return refreshed ? *refreshed : MenuRefresh::Rebuilt;
  }

  // Every node of the window's bar outside the named submenus.
  std::set<MenuNode> nodes_outside(const std::string& label, const std::set<std::string>& titles) {
    // Collects the nodes themselves and not their texts, so comparing two sets tells whether the
    // same nodes are still in the bar.
    std::set<MenuNode> found;
    std::function<void(MenuNode)> visit = [&](MenuNode menu) {
      for (MenuNode child : layer.nodes.at(menu).children) {
        const auto& node = layer.nodes.at(child);
        // Skips the named submenu's own node as well as its entries, at whatever depth it stands.
        if (node.kind == FakeNode::Kind::Submenu && titles.contains(node.text)) continue;
        found.insert(child);
        if (node.kind == FakeNode::Kind::Submenu) visit(child);
      }
    };
    visit(layer.window_bars.at(label));
    return found;
  }
};

TEST_F(InPlace, AnUnchangedBarIsOnlyRead) {
  // Customize mode leaves some entries off, so the comparison covers disabled entries as well as
  // enabled ones.
  const auto inputs = show_inputs(M::customizeViewMode);
  installed(kScript, pdf_view_menu_bar(app, kScript, inputs));
  installed(kWidgets, generic_document_window_menu_bar(app, kWidgets, inputs.recent_files, inputs.mode));
  const MenuNode welcome = installed("Welcome", welcome_menu_bar(app, "Welcome", inputs.recent_files));

  EXPECT_EQ(refresh(kScript, DocumentWindowType::Pdf, inputs), MenuRefresh::InPlace);
  EXPECT_EQ(refresh(kWidgets, DocumentWindowType::Widgets, inputs), MenuRefresh::InPlace);
  apply_view_mode_to_window_menu(layer, kScript, inputs);
  EXPECT_EQ(answer(update_welcome_menu_in_place(app, welcome, "Welcome", inputs.recent_files)), "true");
  // The map has to be empty, without even a zero count. The check on reads then shows that the
  // bars were in fact looked at.
  EXPECT_EQ(layer.writes, (std::map<std::string, int>{}));
  EXPECT_GT(layer.reads, 0);
}

TEST_F(InPlace, ARenamedCategoryChangesOnlyTheTwoCategorySubmenus) {
  auto inputs = show_inputs();
  installed(kScript, pdf_view_menu_bar(app, kScript, inputs));
  const auto untouched = nodes_outside(kScript, {"Add Cue", "Renumber Cues in Category"});

  inputs.categories[1].full_name = "Sound Effects";
  EXPECT_EQ(refresh(kScript, DocumentWindowType::Pdf, inputs), MenuRefresh::InPlace);
  EXPECT_EQ(bar_of(kScript), fresh(kScript, DocumentWindowType::Pdf, inputs));
  EXPECT_EQ(nodes_outside(kScript, {"Add Cue", "Renumber Cues in Category"}), untouched);
  // Each submenu emptied (four removals) and filled in one append.
  EXPECT_EQ(layer.writes.at("remove_at"), 8);
  EXPECT_EQ(layer.writes.at("append"), 2);
  // Entries are not edited one by one: a category submenu that differs is emptied and filled
  // again, new text and flags included.
  EXPECT_EQ(layer.writes.count("set_text"), 0u);
  EXPECT_EQ(layer.writes.count("set_enabled"), 0u);
}

// Each change, applied in place, gives what a fresh build gives.
struct Change {
  const char* name;
  void (*apply)(DocumentMenuInputs&);
};

// The widgets bar goes through this list too. It is built from the recent files and the mode
// alone, so a change of categories leaves it as it was, and the refresh still has to report
// InPlace. A hidden category keeps its entries, disabled, while a removed one loses them.
const std::vector<Change> kChanges = {
    {"to performance mode", [](DocumentMenuInputs& in) { in.mode = M::performanceMode; }},
    {"to customize mode", [](DocumentMenuInputs& in) { in.mode = M::customizeViewMode; }},
    {"a recent file added", [](DocumentMenuInputs& in) {
       in.recent_files.insert(in.recent_files.begin(), {"/shows/New.shw", RecentFileStatus::exists});
     }},
    {"a recent file gone", [](DocumentMenuInputs& in) { in.recent_files[0].status = RecentFileStatus::missing; }},
    {"no recent files", [](DocumentMenuInputs& in) { in.recent_files.clear(); }},
    {"a category hidden", [](DocumentMenuInputs& in) { in.visible_category_ids.erase(in.visible_category_ids.begin() + 1); }},
    {"categories reordered", [](DocumentMenuInputs& in) { std::swap(in.categories[0], in.categories[3]); }},
    {"categories gone", [](DocumentMenuInputs& in) { in.categories.clear(); }},
    {"performance mode and a category hidden", [](DocumentMenuInputs& in) {
       in.mode = M::performanceMode;
       // Add Cue entries are off for either cause, but Renumber entries depend on visibility
       // alone, so this case turns those off as well.
       in.visible_category_ids.clear();
     }},
};

TEST_F(InPlace, EveryChangeInPlaceGivesTheFreshBar) {
  for (const auto& change : kChanges) {
    for (auto kind : {DocumentWindowType::Pdf, DocumentWindowType::Widgets}) {
      SCOPED_TRACE(std::string(change.name) + (kind == DocumentWindowType::Pdf ? " (script)" : " (widgets)"));
      // Drops the bar of the previous round, so that each change starts from a bar built for the
      // unchanged inputs.
      layer.window_bars.clear();
      const std::string label = kind == DocumentWindowType::Pdf ? kScript : kWidgets;
      auto inputs = show_inputs();
      installed(label, kind == DocumentWindowType::Pdf
                           ? pdf_view_menu_bar(app, label, inputs)
                           : generic_document_window_menu_bar(app, label, inputs.recent_files, inputs.mode));
      change.apply(inputs);
      EXPECT_EQ(refresh(label, kind, inputs), MenuRefresh::InPlace);
      EXPECT_EQ(bar_of(label), fresh(label, kind, inputs));
      // installed() has cleared the counts, so a bar put on the window since then would show here.
      EXPECT_EQ(layer.writes.count("set_window_menu"), 0u);
    }
  }
}

TEST_F(InPlace, AViewModeChangeOnlySetsFlags) {
  auto inputs = show_inputs();
  installed(kScript, pdf_view_menu_bar(app, kScript, inputs));
  // The bar starts in edit mode and comes back to it, so each step is a real change and entries
  // are turned on as well as off.
  for (auto mode : {M::performanceMode, M::customizeViewMode, M::editMode}) {
    inputs.mode = mode;
    layer.reset_counts();
    apply_view_mode_to_window_menu(layer, kScript, inputs);
    EXPECT_EQ(bar_of(kScript), fresh(kScript, DocumentWindowType::Pdf, inputs));
    EXPECT_EQ(layer.writes.size(), 1u);
    // Has to follow the size check, because the brackets add the key when it is missing.
    EXPECT_GT(layer.writes["set_enabled"], 0);
  }
}

TEST_F(InPlace, TheSameItemsInAnotherOrderAreMadeAgain) {
  auto inputs = show_inputs();
  const MenuNode bar = installed(kScript, pdf_view_menu_bar(app, kScript, inputs));
  const MenuNode recent = *layer.find_titled(bar, "Open Recent");
  // Matching depends on position as well as content: the list matches as built and no longer does
  // once it is reversed.
  EXPECT_EQ(answer(submenu_items_match(layer, recent, recent_file_menu_specs(kScript, inputs.recent_files, true))),
            "true");
  std::reverse(inputs.recent_files.begin(), inputs.recent_files.end());
  EXPECT_EQ(answer(submenu_items_match(layer, recent, recent_file_menu_specs(kScript, inputs.recent_files, true))),
            "false");
  EXPECT_EQ(refresh(kScript, DocumentWindowType::Pdf, inputs), MenuRefresh::InPlace);
  EXPECT_EQ(layer.writes.at("remove_at"), 2);
}

TEST_F(InPlace, ABarOfAnotherWindowOrShapeIsMadeAfresh) {
  const auto inputs = show_inputs();
  // The script window showing an auxiliary window's bar.
  installed(kScript, generic_document_window_menu_bar(app, kScript, inputs.recent_files, inputs.mode));
  // Called directly to see the reason for the refusal; refresh() below meets the same bar and
  // answers by building a new one.
  EXPECT_EQ(update_document_menu_in_place(app, kScript, DocumentWindowType::Pdf, inputs).error(),
            "Global menu structure does not match focused window type");
  EXPECT_EQ(refresh(kScript, DocumentWindowType::Pdf, inputs), MenuRefresh::Rebuilt);
  EXPECT_EQ(bar_of(kScript), fresh(kScript, DocumentWindowType::Pdf, inputs));

  // A window carrying another document's bar, and one carrying none.
  installed("Document:2-Pdf", pdf_view_menu_bar(app, kScript, inputs));
  // This bar has the right shape, but its ids name Document:1-Pdf, so its commands would be
  // addressed to the other window.
  EXPECT_EQ(refresh("Document:2-Pdf", DocumentWindowType::Pdf, inputs), MenuRefresh::Rebuilt);
  EXPECT_EQ(bar_of("Document:2-Pdf"), fresh("Document:2-Pdf", DocumentWindowType::Pdf, inputs));
  // The window has to be known to the layer, or setting the new bar would fail as well.
  layer.windows.insert(kWidgets);
  EXPECT_EQ(update_document_menu_in_place(app, kWidgets, DocumentWindowType::Widgets, inputs).error(),
            "No global menu to update in place");
  EXPECT_EQ(refresh(kWidgets, DocumentWindowType::Widgets, inputs), MenuRefresh::Rebuilt);
}

TEST_F(InPlace, AFailingInPlaceUpdateFallsBackToANewBar) {
  auto inputs = show_inputs();
  installed(kScript, pdf_view_menu_bar(app, kScript, inputs));
  inputs.mode = M::performanceMode;
  // Going to performance mode needs flags changed on existing items, so the update in place fails,
  // while a new build gets by without this operation.
  layer.fail_on = {"set_enabled"};
  EXPECT_EQ(refresh(kScript, DocumentWindowType::Pdf, inputs), MenuRefresh::Rebuilt);
  EXPECT_EQ(bar_of(kScript), fresh(kScript, DocumentWindowType::Pdf, inputs));

  // Replaces the whole set, so set_enabled works again and the build is what fails. The error text
  // names the kind of bar.
  layer.fail_on = {"make_bar"};
  EXPECT_EQ(render_window_menu_for_document_window(app, kScript, DocumentWindowType::Pdf, inputs).error(),
            "Failed to create PDF menu: make_bar failed");
  // This window was not registered, yet the error is about the build: the bar is made before it is
  // set.
  EXPECT_EQ(render_window_menu_for_document_window(app, kWidgets, DocumentWindowType::OscLog, inputs).error(),
            "Failed to create generic menu: make_bar failed");
  layer.fail_on.clear();
  // Here the build succeeds and the unknown window is the one thing in the way.
  EXPECT_EQ(render_window_menu_for_document_window(app, "Document:9-Pdf", DocumentWindowType::Pdf, inputs).error(),
            "Failed to set menu: no window Document:9-Pdf");
}

TEST_F(InPlace, ABarBelongsToTheWindowWhoseLabelsItCarries) {
  const auto inputs = show_inputs();
  const auto belongs = [&](MenuNode bar, const char* label) {
    return menu_items_belong_to_window(layer, *layer.entries(bar), label);
  };
  const MenuNode script = made(pdf_view_menu_bar(app, kScript, inputs));
  EXPECT_TRUE(belongs(script, kScript));
  EXPECT_FALSE(belongs(script, "Document:2-Pdf"));
  const MenuNode welcome = made(welcome_menu_bar(app, "Welcome", inputs.recent_files));
  EXPECT_FALSE(belongs(welcome, kScript));
  // Without a labelled item (an empty recent list, global items only).
  const MenuNode empty = made(default_global_window_menu_bar(app, "Update", {}));
  // The placeholder for an empty list names no window, so the bar cannot be tied even to the label
  // it was built for.
  EXPECT_FALSE(belongs(empty, "Update"));
}

TEST_F(InPlace, TheWelcomeBarTakesTheNewRecentFilesInPlace) {
  RecentFiles files = {{"/shows/Storm.shw", RecentFileStatus::exists}};
  const MenuNode bar = installed("Welcome", welcome_menu_bar(app, "Welcome", files));
  files.insert(files.begin(), {"/shows/Tempest.shw", RecentFileStatus::exists});
  EXPECT_EQ(answer(update_welcome_menu_in_place(app, bar, "Welcome", files)), "true");
  EXPECT_EQ(bar_of("Welcome"), dump(layer, made(welcome_menu_bar(app, "Welcome", files))));
  EXPECT_EQ(layer.writes.count("set_window_menu"), 0u);

  // Turned off by hand to show that the update puts the submenu's flag right, even when the list
  // is empty and its one entry stays off.
  layer.nodes.at(*layer.find_titled(bar, "Open Recent")).enabled = false;
  EXPECT_EQ(answer(update_welcome_menu_in_place(app, bar, "Welcome", {})), "true");
  EXPECT_EQ(enabled_items(layer, bar).at("File/Open Recent"), true);
  EXPECT_EQ(enabled_items(layer, bar).at("File/Open Recent/No Recent Files"), false);

  // A changed global text is put right.
  const MenuNode app_menu = *layer.find_titled(bar, "Orvelle");
  const MenuNode quit = layer.nodes.at(app_menu).children.back();
  layer.nodes.at(quit).text = "Quit";
  EXPECT_EQ(answer(update_welcome_menu_in_place(app, bar, "Welcome", {})), "true");
  EXPECT_EQ(layer.nodes.at(quit).text, "Quit Orvelle");
}

TEST_F(InPlace, OnlyBarsOfGlobalItemsPassForAWelcomeBar) {
  const auto inputs = show_inputs();
  const auto refresh_welcome = [&](MenuResult<MenuNode> bar) {
    // The bar is handled by its node and need not be on a window.
    return answer(update_welcome_menu_in_place(app, made(std::move(bar)), "Welcome", inputs.recent_files));
  };
  EXPECT_EQ(refresh_welcome(pdf_view_menu_bar(app, kScript, inputs)), "false");
  // With an empty recent list the document commands are what rules this bar out; in the next case
  // it is the Find item.
  EXPECT_EQ(refresh_welcome(generic_document_window_menu_bar(app, kWidgets, {}, M::editMode)), "false");
  EXPECT_EQ(refresh_welcome(documentation_menu_bar(app, "Documentation", {})), "false");
  // Passes although it was built for another window: it has an Open Recent submenu, and its
  // commands are global.
  EXPECT_EQ(refresh_welcome(default_global_window_menu_bar(app, "Update", {})), "true");
  // Without an "Open Recent" submenu.
  MenuEntries help(layer);
  // Help holds global items only, so the lack of the submenu is what makes this bar fail.
  help.add([&] { return build_help_submenu(app); });
  EXPECT_EQ(refresh_welcome(help.bar()), "false");
}

}  // namespace
}  // namespace menus_test
