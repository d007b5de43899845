// Every window's bar as the builders make it: its entries, ids, shortcuts
// and enabled states by view mode, the generated submenus, and a failed
// build that leaves nothing behind.
#include "menu_bar_and_events/global_window_menu_bars.hpp"
#include "menu_test_support.hpp"

namespace menus_test {
namespace {

using M = ShowViewMode;

// Builds menu bars against the in-memory menu layer and compares them with expected text or with
// maps of enabled states. A bar is usually unwrapped with made(), then turned into text by dump()
// or into path and flag pairs by enabled_items(). The recent files come from show_inputs(), so
// Storm.shw exists and Gone.shw is missing wherever the shared list is used. The last test uses
// layers of its own, because it makes their operations fail.
struct Bars : MenuFixture {
  RecentFiles files = show_inputs().recent_files;
};

// The text that dump() gives in edit mode. Gone.shw is the one disabled entry, since its file is
// missing. "Show File Settings" stands under two submenus with the same id and shortcut, so both
// name the same command. The comparison is exact: a new entry, a changed shortcut or a moved
// separator has to be entered here too.
constexpr const char* kScriptBar = R"(Orvelle:
  <About>
  Check for Updates... [Global:Update]
  ---
  Acknowledgements and Legal [Global:Acknowledgements]
  ---
  Show File Settings <Ctrl+,> [Document:Settings:Document:1-Pdf]
  ---
  Quit Orvelle <Ctrl+q> [Global:Quit]
File:
  New <Ctrl+n> [Document:New:Document:1-Pdf]
  Open <Ctrl+o> [Document:Open:Document:1-Pdf]
  Open Recent:
    Storm.shw [RecentFile:RG9jdW1lbnQ6MS1QZGY:L3Nob3dzL1N0b3JtLnNodw]
    Gone.shw [RecentFile:RG9jdW1lbnQ6MS1QZGY:L3Nob3dzL0dvbmUuc2h3] (off)
  Save <Ctrl+s> [Document:Save:Document:1-Pdf]
  Save As <Ctrl+Shift+s> [Document:SaveAs:Document:1-Pdf]
  ---
  Import PDF <Ctrl+i> [Document:Import:Document:1-Pdf]
  Merge Show Files [Document:Merge:Document:1-Pdf]
  ---
  Export PDF... <Ctrl+e> [Document:ExportPDF:Document:1-Pdf]
  Export Table of Cues (CSV)... [Document:ExportTable:Document:1-Pdf]
  Show File Settings <Ctrl+,> [Document:Settings:Document:1-Pdf]
  Show File Summary <Ctrl+y> [Document:AboutShowFile:Document:1-Pdf]
Edit:
  Undo <Ctrl+z> [Document:Undo:Document:1-Pdf]
  Redo <Ctrl+Shift+z> [Document:Redo:Document:1-Pdf]
  ---
  <cut>
  <copy>
  <paste>
  Select All <Ctrl+a> [Document:SelectAll:Document:1-Pdf]
  Clear Cue Selection [Document:ClearCueSelection:Document:1-Pdf]
  ---
  Add Cue:
    1: Lighting <Ctrl+1> [AddCue:1:Document:1-Pdf]
    2: Sound <Ctrl+2> [AddCue:2:Document:1-Pdf]
    3: Audio Visual <Ctrl+3> [AddCue:3:Document:1-Pdf]
    4: Stage Management <Ctrl+4> [AddCue:4:Document:1-Pdf]
  ---
  Renumber Cues [Document:RenumberCues:Document:1-Pdf]
  Renumber Cues in Category:
    Lighting [RenumberCuesInCategory:1:Document:1-Pdf]
    Sound [RenumberCuesInCategory:2:Document:1-Pdf]
    Audio Visual [RenumberCuesInCategory:3:Document:1-Pdf]
    Stage Management [RenumberCuesInCategory:4:Document:1-Pdf]
  Edit Performance Mode Layout [Document:EditPerformanceLayout:Document:1-Pdf]
View:
  Go to Cue <Ctrl+g> [Document:GoToCue:Document:1-Pdf]
  Find <Ctrl+f> [Document:Find:Document:1-Pdf]
  Zoom In <Ctrl+=> [Document:ZoomIn:Document:1-Pdf]
  Zoom Out <Ctrl+-> [Document:ZoomOut:Document:1-Pdf]
  <full screen>
  ---
  Toggle Edit/Performance Mode <Ctrl+Enter> [Document:ToggleEditPerformanceMode:Document:1-Pdf]
Window:
  <minimize>
  <zoom>
  ---
  Open Widgets Window [Document:OpenWidgetsWindow:Document:1-Pdf]
  ---
  <close window>
Help:
  Open Documentation [Global:Documentation]
  Open Website [Global:Website]
)";

// Also the starting point that the help and welcome cases edit. New and Open carry Global ids here
// where the script bar has Document ids. The first field of a recent file id encodes the window
// label, so these ids differ from the script bar's for the same two paths.
constexpr const char* kUpdateWindowBar = R"(Orvelle:
  <About>
  Check for Updates... [Global:Update]
  ---
  Acknowledgements and Legal [Global:Acknowledgements]
  ---
  Quit Orvelle <Ctrl+q> [Global:Quit]
File:
  New <Ctrl+n> [Global:New]
  Open <Ctrl+o> [Global:Open]
  Open Recent:
    Storm.shw [RecentFile:VXBkYXRl:L3Nob3dzL1N0b3JtLnNodw]
    Gone.shw [RecentFile:VXBkYXRl:L3Nob3dzL0dvbmUuc2h3] (off)
Edit:
  <undo>
  <redo>
  ---
  <cut>
  <copy>
  <paste>
  <select all>
View:
  <full screen>
Window:
  <minimize>
  <zoom>
  ---
  <close window>
Help:
  Open Documentation [Global:Documentation]
  Open Website [Global:Website]
)";

TEST_F(Bars, TheScriptWindowBarHoldsEveryDocumentCommand) {
  const MenuNode bar = made(pdf_view_menu_bar(app, "Document:1-Pdf", show_inputs()));
  EXPECT_EQ(dump(layer, bar), kScriptBar);
  // dump() prints the About entry by name alone, so its metadata is compared separately.
  EXPECT_EQ(layer.about_shown, app.about);
  // Window and Help are marked so that the desktop may add to them.
  EXPECT_EQ(layer.nodes.at(*layer.find_titled(bar, "Window")).role, app::SubmenuRole::Window);
  EXPECT_EQ(layer.nodes.at(*layer.find_titled(bar, "Help")).role, app::SubmenuRole::Help);
}

TEST_F(Bars, GlobalWindowBarsHoldOnlyApplicationCommands) {
  EXPECT_EQ(dump(layer, made(default_global_window_menu_bar(app, "Update", files))), kUpdateWindowBar);

  // The help window's bar adds "Find" to the Edit submenu; the welcome bar
  // has no Undo and Redo; nothing else differs.
  std::string help = kUpdateWindowBar;
  // The searched line is two spaces, twelve characters and a line break, 15 in all, so the
  // insertion point lies just after it. A length of 0 makes replace() insert without removing
  // anything.
  help.replace(help.find("  <select all>\n") + 15, 0,
               "  ---\n  Find <Ctrl+f> [Documentation:Find:Documentation]\n");
  // No step is needed: each pass replaces one occurrence and the new text does not contain the
  // old, so the search runs out after the two recent file entries.
  for (std::string from = "VXBkYXRl"; help.find(from) != std::string::npos;)
    help.replace(help.find(from), from.size(), "RG9jdW1lbnRhdGlvbg");  // "Documentation"
  EXPECT_EQ(dump(layer, made(documentation_menu_bar(app, "Documentation", files))), help);

  std::string welcome = kUpdateWindowBar;
  welcome.erase(welcome.find("  <undo>\n"), std::string("  <undo>\n  <redo>\n  ---\n").size());
  // Cuts from the first recent file up to the Edit title, which takes out both file lines, and
  // puts in the placeholder that an empty list gives.
  welcome.replace(welcome.find("    Storm.shw"), welcome.find("Edit:") - welcome.find("    Storm.shw"),
                  "    No Recent Files [RecentFile:Empty] (off)\n");
  EXPECT_EQ(dump(layer, made(welcome_menu_bar(app, "Welcome", {}))), welcome);
}

// Where each entry of the document bars is enabled: E edit, P performance,
// C customize, "." not; an empty column: the bar has no such entry.
struct EnabledRow {
  // Titles joined with "/", as enabled_items() writes them. A title may hold a slash itself, as
  // "Toggle Edit/Performance Mode" does; paths are compared whole and not split.
  std::string path;
  std::string script;
  std::string aux;
};

// Standard items such as Cut have no row because enabled_items() skips them. A submenu and its
// entries are judged apart: Add Cue stays on in all three modes while its entries are on in edit
// mode only, and Renumber Cues in Category goes off outside edit mode while its entries stay on.
const std::vector<EnabledRow> kEnabledByMode = {
    {"Orvelle", "EPC", "EPC"},
    {"Orvelle/Check for Updates...", "EPC", "EPC"},
    {"Orvelle/Acknowledgements and Legal", "EPC", "EPC"},
    {"Orvelle/Show File Settings", "E..", ""},
    {"Orvelle/Quit Orvelle", "EPC", "EPC"},
    {"File", "EPC", "EPC"},
    {"File/New", "EPC", "EPC"},
    {"File/Open", "E.C", "E.C"},
    {"File/Open Recent", "E.C", "E.C"},
    {"File/Open Recent/Storm.shw", "E.C", "E.C"},
    {"File/Open Recent/Gone.shw", "...", "..."},
    {"File/Save", "EPC", "EPC"},
    {"File/Save As", "E..", "E.."},
    {"File/Import PDF", "E..", ""},
    {"File/Merge Show Files", "E..", ""},
    {"File/Export PDF...", "E..", ""},
    {"File/Export Table of Cues (CSV)...", "E..", ""},
    {"File/Show File Settings", "E..", ""},
    {"File/Show File Summary", "EPC", ""},
    {"Edit", "EPC", "EPC"},
    {"Edit/Undo", "E..", ""},
    {"Edit/Redo", "E..", ""},
    {"Edit/Select All", "E..", ""},
    {"Edit/Clear Cue Selection", "E..", ""},
    {"Edit/Add Cue", "EPC", ""},
    {"Edit/Add Cue/1: Lighting", "E..", ""},
    {"Edit/Add Cue/2: Sound", "E..", ""},
    {"Edit/Add Cue/3: Audio Visual", "E..", ""},
    {"Edit/Add Cue/4: Stage Management", "E..", ""},
    {"Edit/Renumber Cues", "E..", ""},
    {"Edit/Renumber Cues in Category", "E..", ""},
    {"Edit/Renumber Cues in Category/Lighting", "EPC", ""},
    {"Edit/Renumber Cues in Category/Sound", "EPC", ""},
    {"Edit/Renumber Cues in Category/Audio Visual", "EPC", ""},
    {"Edit/Renumber Cues in Category/Stage Management", "EPC", ""},
    {"Edit/Edit Performance Mode Layout", "E..", ""},
    {"View", "EPC", "EPC"},
    {"View/Go to Cue", "EPC", ""},
    {"View/Find", "EPC", ""},
    {"View/Zoom In", "EPC", ""},
    {"View/Zoom Out", "EPC", ""},
    {"View/Toggle Edit/Performance Mode", "EP.", "EP."},
    {"Window", "EPC", "EPC"},
    {"Window/Open Widgets Window", "EPC", "EPC"},
    {"Help", "EPC", "EPC"},
    {"Help/Open Documentation", "EPC", "EPC"},
    {"Help/Open Website", "EPC", "EPC"},
};

// Picks one character from each row. For "File/Open", mode 1 reads the "." in "E.C" and gives
// false; for "File/Import PDF" the auxiliary column is empty, so the path is left out. The maps
// are compared whole, so an unexpected entry in the bar then fails the test.
std::map<std::string, bool> wanted(bool script, int mode) {
  std::map<std::string, bool> out;
  for (const auto& row : kEnabledByMode) {
    const std::string& modes = script ? row.script : row.aux;
    if (!modes.empty()) out[row.path] = modes[static_cast<std::size_t>(mode)] != '.';
  }
  return out;
}

TEST_F(Bars, DocumentBarsEnableTheirEntriesByViewMode) {
  // The number is both the ShowViewMode value and the column index, so the enum has to keep edit,
  // performance and customize as 0, 1 and 2.
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    const auto view_mode = static_cast<M>(mode);
    const auto script = made(pdf_view_menu_bar(app, "Document:1-Pdf", show_inputs(view_mode)));
    EXPECT_EQ(enabled_items(layer, script), wanted(true, mode));
    const auto aux = made(generic_document_window_menu_bar(app, "Document:2-Widgets", files, view_mode));
    EXPECT_EQ(enabled_items(layer, aux), wanted(false, mode));
  }
}

TEST_F(Bars, AuxiliaryWindowItemsCarryTheirOwnWindowsLabel) {
  const auto bar = made(generic_document_window_menu_bar(app, "Document:2-OutgoingOscLog", files, M::editMode));
  const std::string text = dump(layer, bar);
  EXPECT_NE(text.find("Save <Ctrl+s> [Document:Save:Document:2-OutgoingOscLog]"), std::string::npos);
  EXPECT_EQ(text.find("Add Cue"), std::string::npos);
  EXPECT_EQ(text.find("Renumber"), std::string::npos);
}

TEST_F(Bars, CategorySubmenusListTheFirstNineCategoriesWithVisibility) {
  auto inputs = show_inputs();
  inputs.categories.clear();
  inputs.visible_category_ids.clear();
  for (int n = 1; n <= 12; ++n) inputs.categories.push_back(category(n, "Category " + std::to_string(n)));
  // Category 2 is hidden within the first nine, while 10 is visible but past the limit. Filtering
  // by visibility first would also leave nine entries, 1 and 3 to 10; the checks on positions 1
  // and 8 tell the two apart.
  for (int n : {1, 3, 4, 5, 6, 7, 8, 9, 10}) inputs.visible_category_ids.push_back(inputs.categories[n - 1].id);

  const auto add_cue = build_add_cue_item_specs("Document:1-Pdf", inputs);
  ASSERT_EQ(add_cue.size(), 9u);
  EXPECT_EQ(add_cue[0], (ItemSpec{"AddCue:1:Document:1-Pdf", "1: Category 1", true}));
  EXPECT_EQ(add_cue[1], (ItemSpec{"AddCue:2:Document:1-Pdf", "2: Category 2 (not visible)", false}));
  EXPECT_EQ(add_cue[8], (ItemSpec{"AddCue:9:Document:1-Pdf", "9: Category 9", true}));
  const auto renumber = build_renumber_in_category_item_specs("Document:1-Pdf", inputs);
  ASSERT_EQ(renumber.size(), 9u);
  // Renumber entries have neither the leading number nor the "(not visible)" mark; a hidden
  // category shows only by being disabled.
  EXPECT_EQ(renumber[1], (ItemSpec{"RenumberCuesInCategory:2:Document:1-Pdf", "Category 2", false}));

  // The fake layer refuses a bar for a window it does not know, so the window is registered before
  // its bar is set and searched.
  layer.windows.insert("Document:1-Pdf");
  ASSERT_TRUE(layer.set_window_menu("Document:1-Pdf", made(pdf_view_menu_bar(app, "Document:1-Pdf", inputs))));
  const auto& items = layer.nodes.at(*layer.submenu_titled("Document:1-Pdf", "Add Cue")).children;
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(layer.nodes.at(items[8]).accelerator, parse_accelerator("CmdOrCtrl+9"));

  // Performance mode: the add-cue items go off; the renumber items keep visibility.
  inputs.mode = M::performanceMode;
  // Category 1 is visible, so the mode alone turns its entry off.
  EXPECT_FALSE(build_add_cue_item_specs("Document:1-Pdf", inputs)[0].enabled);
  EXPECT_TRUE(build_renumber_in_category_item_specs("Document:1-Pdf", inputs)[0].enabled);
}

TEST_F(Bars, AShowWithoutCategoriesHasBothCategorySubmenusEmptyAndOff) {
  auto inputs = show_inputs();
  // The visible ids stay as they were, so the submenus go off for want of categories and not for
  // want of visible ones.
  inputs.categories.clear();
  const auto bar = made(pdf_view_menu_bar(app, "Document:1-Pdf", inputs));
  const auto paths = enabled_items(layer, bar);
  EXPECT_FALSE(paths.at("Edit/Add Cue"));
  EXPECT_FALSE(paths.at("Edit/Renumber Cues in Category"));
  for (const auto& [path, _] : paths) EXPECT_EQ(path.find("Add Cue/"), std::string::npos) << path;
}

TEST_F(Bars, RecentFilesShowTheirFileNamesInOrder) {
  EXPECT_EQ(recent_file_menu_specs("Welcome", {}, true),
            (ItemSpecs{{"RecentFile:Empty", "No Recent Files", false}}));
  // The odd paths show how the text is chosen: "/a/Five/" loses its trailing slash and gives
  // "Five", while "/" has no file name to show and appears as the whole path.
  const RecentFiles five = {{"/a/One.shw", RecentFileStatus::exists},
                            {"/a/Two.shw", RecentFileStatus::missing},
                            {"/a/b/Three.shw", RecentFileStatus::exists},
                            {"/", RecentFileStatus::exists},
                            {"/a/Five/", RecentFileStatus::exists}};
  const auto specs = recent_file_menu_specs("Document:1-Pdf", five, true);
  std::vector<std::pair<std::string, bool>> shown;
  for (const auto& spec : specs) shown.emplace_back(spec.text, spec.enabled);
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{
                       {"One.shw", true}, {"Two.shw", false}, {"Three.shw", true}, {"/", true}, {"Five", true}}));
  for (const auto& spec : recent_file_menu_specs("Document:1-Pdf", five, false)) EXPECT_FALSE(spec.enabled);
  // The same path in two windows gives two ids, because the id includes the window label.
  EXPECT_NE(recent_file_menu_specs("Welcome", five, true)[0].id, specs[0].id);
  EXPECT_EQ(recent_file_menu_text("/a/.."), "/a/..");

  // A list longer than a menu holds shows its first (newest) entries only.
  RecentFiles many;
  for (int i = 0; i < 1000; ++i) many.push_back({"/s/" + std::to_string(i) + ".shw", RecentFileStatus::exists});
  const auto cut = recent_file_menu_specs("Welcome", many, true);
  ASSERT_EQ(cut.size(), kRecentFilesShown);
  EXPECT_EQ(cut.front().text, "0.shw");
  EXPECT_EQ(cut.back().text, std::to_string(kRecentFilesShown - 1) + ".shw");
}

TEST_F(Bars, AFailedBuildReleasesEverythingItMade) {
  for (const char* operation : {"make_item", "make_standard", "make_submenu", "make_bar"}) {
    SCOPED_TRACE(operation);
    // A new layer for each operation, so any node left over comes from the builds in this pass.
    // The three bars share it, so nodes left by one build also show in the checks after the later
    // ones.
    FakeMenuLayer failing;
    MenuApp failing_app{failing, "Orvelle", {}};
    failing.fail_on.insert(operation);
    for (int bar = 0; bar < 3; ++bar) {
      // Hides the fixture's made(), which would record a failure for a result without a value;
      // here that is the result wanted.
      auto made = bar == 0   ? pdf_view_menu_bar(failing_app, "Document:1-Pdf", show_inputs())
                  : bar == 1 ? generic_document_window_menu_bar(failing_app, "Document:1-Widgets", files, M::editMode)
                             : welcome_menu_bar(failing_app, "Welcome", files);
      EXPECT_FALSE(made.has_value());
      // The builder has to release what it made before the failure, since the caller gets no node
      // to release it by.
      EXPECT_TRUE(failing.nodes.empty()) << failing.nodes.size() << " nodes left";
    }
  }
}

}  // namespace
}  // namespace menus_test
