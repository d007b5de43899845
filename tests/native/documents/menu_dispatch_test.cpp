// A chosen menu item, as the desktop hands it over, against the real global
// actor and documents: page events reach the right window (and only while
// the document's view mode allows the item), files open through the global
// actor, and ids or labels that make no sense are reported or ignored.
#include <gtest/gtest.h>

#include "core_test_fixture.hpp"
#include "state/app_shell/menu_events.hpp"

namespace document_test {
namespace {

// set_view_mode indexes this array with the integer value of a ShowViewMode, so the order has to
// follow the enumerators. A name out of place would write the wrong mode, which the last assertion
// of set_view_mode catches for the modes the tests set.
constexpr const char* kModeNames[] = {"editMode", "performanceMode", "customizeViewMode"};

// Each test starts with shows 1 and 2 open, a widgets window on document 1 and the welcome window,
// so the next file opened becomes document 3.
struct MenuDispatch : CoreTest {
  void SetUp() override {
    open_shows({"One.shw", "Two.shw"});
    core.add_window(kWidgets1, 1);
    core.add_window(kWelcome, 0);
    // An expected count of zero means something just where the window listens for that event, so a
    // test that checks another event or window has to add it here.
    listen({kScript1, kWidgets1, kScript2, kWelcome, "Documentation"},
           {events::AppEvent::SaveShowFile, events::AppEvent::SaveAsShowFile, events::AppEvent::Undo,
            events::AppEvent::OpenFind, events::AppEvent::AddCue, events::AppEvent::OpenRenumberCuesInCategory,
            events::AppEvent::OpenPdfImport, events::AppEvent::ToggleEditPerformanceMode});
  }

  // The id may carry a window label of its own, while menu_window is the window whose menu was
  // used; the two are passed separately and can differ. Settling before the return lets the
  // expectations that follow see the finished effects.
  void choose(const std::string& id, const std::string& menu_window = kScript1) {
    app_shell::handle_app_menu_event({&core.app, core.managed()}, id, menu_window);
    core.settle();
  }
  std::vector<std::string> dialog_texts() const {
    std::vector<std::string> texts;
    for (const auto& dialog : core.desktop.dialogs) texts.push_back(dialog.message);
    return texts;
  }
  // Plays the part of a page: loads the document's snapshot, edits that copy and hands the actor
  // just the difference. The assertions in here leave this helper but not the calling test.
  void set_view_mode(std::int32_t number, file_struct::ShowViewMode mode) {
    // The document's own view of the mode, as a page's edit would leave it.
    auto actor = core.document(number);
    auto snapshot = core.run(actor.ask(GetCrdtBinarySnapshot{crdt_state::CrdtDocKind::Show}));
    auto page = *crdt_state::CrdtDocType::initialize_from_snapshot(**snapshot);
    // Taken before the edit, so that export_updates further down yields the mode change and not
    // the whole history.
    const auto before = page->oplog_vv();
    page->with_document([mode](crdt::Document& d) {
      // The mode is kept per user. Writing it for every user in the map spares the helper from
      // knowing which one the document acts for.
      auto users = d.get_map("userSettingsByUsername");
      for (const auto& name : users.keys()) {
        auto view = std::get<crdt::Map>(*std::get<crdt::Map>(*users.get(name)).get("viewSettings"));
        (void)view.set("showViewMode", std::string(kModeNames[static_cast<int>(mode)]));
      }
    });
    page->commit();
    ProcessInternalCrdtUpdate update{*page->export_updates(before), std::nullopt,
                                     window_labels::DocumentWindowLabelStruct{number, DocumentWindowType::Pdf}, 0,
                                     crdt_state::CrdtDocKind::Show};
    ASSERT_TRUE(core.run(actor.tell(std::move(update))).has_value());
    core.settle();
    // Without this check a mode that never arrived could go unnoticed until a later count is
    // wrong, far from its cause.
    ASSERT_EQ(core.run(actor.ask(GetDocumentMenuState{})).value(), mode);
  }
};

// The window label holds a colon itself: "Document:Undo:Document:1-Widgets" is the item
// "Document:Undo" followed by the label "Document:1-Widgets", so an id can't simply be cut at each
// colon.
TEST_F(MenuDispatch, DocumentItemsSendTheirEventToTheirWindow) {
  choose("Document:Undo:Document:1-Widgets", kWidgets1);
  choose("Document:Find:Document:2-Pdf", kScript2);
  EXPECT_EQ(heard(kWidgets1, "Undo").size(), 1u);
  EXPECT_EQ(heard(kScript1, "Undo").size(), 0u);
  EXPECT_EQ(heard(kScript2, "OpenFind").size(), 1u);
  // Save from an auxiliary window goes to the script window.
  choose("Document:Save:Document:1-Widgets", kWidgets1);
  EXPECT_EQ(heard(kScript1, "SaveShowFile").size(), 1u);
  EXPECT_EQ(heard(kWidgets1, "SaveShowFile").size(), 0u);
  // The help window's Find is sent at once.
  choose("Documentation:Find:Documentation", "Documentation");
  EXPECT_EQ(heard("Documentation", "OpenFind").size(), 1u);
  EXPECT_TRUE(core.desktop.dialogs.empty());
}

// Save and the mode toggle still get through in performance mode. That shows the two zero counts
// come from the mode and not from a dispatch that sends nothing at all.
TEST_F(MenuDispatch, AnItemTheViewModeDoesNotAllowDoesNothing) {
  set_view_mode(1, file_struct::ShowViewMode::performanceMode);
  choose("Document:SaveAs:Document:1-Pdf");
  choose("Document:Undo:Document:1-Pdf");
  choose("Document:Save:Document:1-Pdf");
  choose("Document:ToggleEditPerformanceMode:Document:1-Pdf");
  EXPECT_EQ(heard(kScript1, "SaveAsShowFile").size(), 0u);
  EXPECT_EQ(heard(kScript1, "Undo").size(), 0u);
  EXPECT_EQ(heard(kScript1, "SaveShowFile").size(), 1u);
  EXPECT_EQ(heard(kScript1, "ToggleEditPerformanceMode").size(), 1u);
  // The other show is still in edit mode.
  choose("Document:Undo:Document:2-Pdf", kScript2);
  EXPECT_EQ(heard(kScript2, "Undo").size(), 1u);
}

// Category numbers in ids count from one: 1 gives lighting and 2 gives sound. The page receives
// the category's id, not the number.
TEST_F(MenuDispatch, CategoryItemsSendTheCategoryTheDocumentNames) {
  choose("AddCue:2:Document:1-Pdf");
  choose("RenumberCuesInCategory:1:Document:1-Pdf");
  // A number past the show's categories.
  choose("AddCue:9:Document:1-Pdf");
  // Comparing the whole list also proves that the item with number 9 sent nothing.
  EXPECT_EQ(heard(kScript1, "AddCue"), std::vector<Json>{file_struct::fixed_ids::sound.to_string()});
  EXPECT_EQ(heard(kScript1, "OpenRenumberCuesInCategory"),
            std::vector<Json>{file_struct::fixed_ids::lighting.to_string()});
  // Heard events add up over the test, so the counts of 1 below are the ones from before the mode
  // change.
  set_view_mode(1, file_struct::ShowViewMode::customizeViewMode);
  choose("AddCue:1:Document:1-Pdf");
  choose("RenumberCuesInCategory:1:Document:1-Pdf");
  EXPECT_EQ(heard(kScript1, "AddCue").size(), 1u);
  EXPECT_EQ(heard(kScript1, "OpenRenumberCuesInCategory").size(), 1u);
}

// The first three ids are dropped without a dialog, the last three each raise one. The quiet group
// runs first because dialogs pile up in the desktop and are read by position afterwards.
TEST_F(MenuDispatch, IdsAndLabelsThatMakeNoSenseAreReportedOrIgnored) {
  choose("Document:Save:Documentation", "Documentation");
  choose("Document:ConnectColab:Document:1-Pdf");
  choose("Document:Save:Document:9-Pdf");
  EXPECT_TRUE(core.desktop.dialogs.empty());
  EXPECT_EQ(heard(kScript1, "SaveShowFile").size(), 0u);

  choose("Global:Nonsense");
  choose("Bogus");
  choose("Global:Quit:Nonsense");
  const auto texts = dialog_texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_TRUE(texts[0].ends_with(": Unknown menu event ID: Global:Nonsense")) << texts[0];
  EXPECT_TRUE(texts[1].ends_with(": Unknown menu event ID: Bogus")) << texts[1];
  // Here the item is known and its label is not, which gives a different text from that of an
  // unknown id.
  EXPECT_TRUE(texts[2].ends_with(": Error handling menu event: unable to parse window label Nonsense. Please report "
                                 "this issue."))
      << texts[2];
  // A quit whose label can't be parsed must not have begun the exit either.
  EXPECT_FALSE(core.run(core.global->ask(global_state::GetExitInProgress{})).value());
}

TEST_F(MenuDispatch, NewInTheWelcomeWindowImportsAPdfAndElsewhereShowsTheWelcomeWindow) {
  choose("Global:New", kWelcome);
  EXPECT_EQ(heard(kWelcome, "OpenPdfImport"), std::vector<Json>{nullptr});
  // The welcome window has to be gone first, otherwise finding it after the next choice would
  // prove nothing.
  core.desktop.close_window(kWelcome);
  choose("Global:New:Update", "Update");
  EXPECT_TRUE(core.desktop.windows.contains(kWelcome));
  choose("Document:Import:Document:2-Pdf", kScript2);
  EXPECT_EQ(heard(kScript2, "OpenPdfImport"), std::vector<Json>{nullptr});
}

// The item's id carries both the window and the path. Chosen in a script window, the file opens
// and the welcome window stays; chosen in the welcome window, that window closes.
TEST_F(MenuDispatch, ARecentFileOpensAndClosesTheWelcomeWindowItWasChosenIn) {
  const auto three = core.write_show("Three.shw");
  const auto four = core.write_show("Four.shw");
  choose(menus::to_id(menus::RecentFileItem{kScript1, three.string()}));
  EXPECT_TRUE(core.desktop.windows.contains("Document:3-Pdf"));
  EXPECT_TRUE(core.desktop.windows.contains(kWelcome));
  choose(menus::to_id(menus::RecentFileItem{kWelcome, four.string()}), kWelcome);
  EXPECT_TRUE(core.desktop.windows.contains("Document:4-Pdf"));
  EXPECT_FALSE(core.desktop.windows.contains(kWelcome));
  // An open file opens no second document.
  core.add_window(kWelcome, 0);
  // Four.shw is already document 4, so no document 5 appears, and the welcome window stays because
  // nothing new was opened.
  choose(menus::to_id(menus::RecentFileItem{kWelcome, four.string()}), kWelcome);
  EXPECT_TRUE(core.desktop.windows.contains(kWelcome));
  EXPECT_FALSE(core.desktop.windows.contains("Document:5-Pdf"));
}

TEST_F(MenuDispatch, OpenBringsAnOpenShowForwardAndOpensAnyOther) {
  // The extra "." makes this path differ as text from the one the show was opened with, so a plain
  // string comparison would take it for another file and open document 3.
  core.desktop.pick_answers = {(core.dir / "." / "Two.shw").string()};
  choose("Document:Open:Document:1-Pdf");
  ASSERT_EQ(core.desktop.pick_dialogs.size(), 1u);
  EXPECT_EQ(core.desktop.pick_dialogs[0].title, "Open Orvelle File");
  EXPECT_EQ(core.desktop.pick_dialogs[0].filters[0].extensions, std::vector<std::string>{"shw"});
  ASSERT_FALSE(core.desktop.actions.empty());
  EXPECT_EQ(core.desktop.actions.back(), (std::pair<std::string, app::WindowAction>{kScript2, app::WindowAction::Focus}));
  EXPECT_FALSE(core.desktop.windows.contains("Document:3-Pdf"));

  core.desktop.pick_answers = {core.write_show("Three.shw").string()};
  choose("Global:Open", "Update");
  EXPECT_TRUE(core.desktop.windows.contains("Document:3-Pdf"));
  EXPECT_FALSE(core.desktop.windows.contains(kWelcome));  // a new document closes the welcome window

  choose("Global:Open", kScript1);  // cancelled: nothing
  // The third dialog shows that the choice did reach the file picker, so the missing document 4
  // comes from the cancelled pick.
  EXPECT_EQ(core.desktop.pick_dialogs.size(), 3u);
  EXPECT_FALSE(core.desktop.windows.contains("Document:4-Pdf"));
}

TEST_F(MenuDispatch, QuitGoesThroughTheExitHandshake) {
  // Without a window (none focused) too.
  choose("Global:Quit", "");
  // Exactly one exit is requested, with code 0.
  EXPECT_EQ(core.services->exits, std::vector<int>{0});
}

}  // namespace
}  // namespace document_test
