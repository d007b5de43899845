// A document keeps the bars of its own windows up to date: each window gets
// its bar when asked, a change of the show reaches every window of that
// document in place, and never a window of another document.
#include <gtest/gtest.h>

#include "../menus/menu_dump.hpp"
#include "document_test_support.hpp"
#include "menu_bar_and_events/document_menu_update.hpp"

namespace document_test {
namespace {

using crdt_state::CrdtDocKind;
using crdt_state::CrdtDocType;
using menus_test::FakeMenuLayer;
using window_labels::DocumentWindowLabelStruct;
using window_labels::DocumentWindowType;

struct DocumentMenus : ::testing::Test {
  FakeMenuLayer layer;
  World world;
  // The value itself does not matter: members are initialised in declaration order, so this runs
  // wire after layer and world exist and before doc1 and doc2 open.
  bool wired = wire();
  DocumentActorRef doc1 = *world.open(saved_show_parts(1, "/shows/One.shw"));
  DocumentActorRef doc2 = *world.open(saved_show_parts(2, "/shows/Two.shw"));
  const std::string script1 = World::script_label(1);
  const std::string widgets1 = World::label(1, "Widgets");
  const std::string script2 = World::script_label(2);
  const RecentFiles recent = {{"/shows/One.shw", RecentFileStatus::exists}};

  // Before the documents open: they reach the bars through this layer.
  bool wire() {
    world.menus = &layer;
    // Looks at the fake desktop at the time of the call, so windows added later, such as widgets1
    // in SetUp, are found too.
    layer.window_exists = [this](const std::string& label) { return world.desktop.windows.contains(label); };
    return true;
  }

  void SetUp() override {
    world.add_window(widgets1, 1);
    // The documents get the same list that the SetWindowMenu calls below carry, so a test that
    // sends it again sends nothing new.
    world.tell(doc1, SetRecentFiles{recent});
    world.tell(doc2, SetRecentFiles{recent});
    for (const auto& [label, doc, kind] : {std::tuple{script1, doc1, DocumentWindowType::Pdf},
                                           std::tuple{widgets1, doc1, DocumentWindowType::Widgets},
                                           std::tuple{script2, doc2, DocumentWindowType::Pdf}}) {
      EXPECT_TRUE(world.ask(doc, SetWindowMenu{label, recent, kind}).has_value()) << label;
    }
    // Forgets the writes that built the bars, so the counts a test reads are those of its own
    // steps.
    layer.reset_counts();
  }

  // A page's edit of the show document, handed to the document as its page would.
  void edit_show(const DocumentActorRef& doc, const std::function<void(crdt::Document&)>& edit) {
    // The edit is made on a replica built from the document's snapshot. The version is noted
    // before the edit, so the export holds just what the edit added.
    auto snapshot = world.ask(doc, GetCrdtBinarySnapshot{CrdtDocKind::Show});
    auto page = *CrdtDocType::initialize_from_snapshot(*snapshot);
    const auto before = page->oplog_vv();
    page->with_document(edit);
    page->commit();
    // The sending window is fixed as document 1's script window, so the helper suits edits of
    // doc1.
    world.tell(doc, ProcessInternalCrdtUpdate{*page->export_updates(before), std::nullopt,
                                              DocumentWindowLabelStruct{1, DocumentWindowType::Pdf}, 0,
                                              CrdtDocKind::Show});
  }
  // Sets the mode for every user in the settings, so the outcome does not hang on which user the
  // document goes by; with no users it changes nothing.
  static void view_mode(crdt::Document& d, const char* mode) {
    auto users = d.get_map("userSettingsByUsername");
    for (const auto& name : users.keys()) {
      auto view = std::get<crdt::Map>(*std::get<crdt::Map>(*users.get(name)).get("viewSettings"));
      (void)view.set("showViewMode", std::string(mode));
    }
  }

  // Keys are item paths such as "File/Open Recent/Two.shw". Reading one with at throws if the item
  // is absent, so an EXPECT_FALSE on it means present but disabled.
  std::map<std::string, bool> enabled(const std::string& label) {
    return menus_test::enabled_items(layer, layer.window_bars.at(label));
  }
  std::string bar(const std::string& label) { return menus_test::dump(layer, layer.window_bars.at(label)); }
};

TEST_F(DocumentMenus, EachWindowGetsItsOwnBarAndAskingAgainOnlyReads) {
  EXPECT_TRUE(enabled(script1).at("Edit/Undo"));
  EXPECT_NE(bar(script1).find("[Document:Save:Document:1-Pdf]"), std::string::npos);
  EXPECT_NE(bar(widgets1).find("[Document:Save:Document:1-Widgets]"), std::string::npos);
  EXPECT_NE(bar(script2).find("[Document:Save:Document:2-Pdf]"), std::string::npos);
  EXPECT_EQ(bar(widgets1).find("Add Cue"), std::string::npos);

  // The same requests as in SetUp: the bars already match, so the count stays at 0.
  EXPECT_TRUE(world.ask(doc1, SetWindowMenu{script1, recent, DocumentWindowType::Pdf}).has_value());
  EXPECT_TRUE(world.ask(doc1, SetWindowMenu{widgets1, recent, DocumentWindowType::Widgets}).has_value());
  EXPECT_EQ(layer.total_writes(), 0);
}

TEST_F(DocumentMenus, AViewModeChangeReachesOnlyTheDocumentsOwnWindows) {
  const std::string second_before = bar(script2);
  edit_show(doc1, [](crdt::Document& d) { view_mode(d, "performanceMode"); });
  // Stops the test unless the document has taken in the new mode; otherwise the flags below would
  // be judged against the old one.
  ASSERT_EQ(world.ask(doc1, GetDocumentMenuState{}), ShowViewMode::performanceMode);

  for (const auto& label : {script1, widgets1}) {
    SCOPED_TRACE(label);
    EXPECT_FALSE(enabled(label).at("File/Save As"));
    EXPECT_FALSE(enabled(label).at("File/Open Recent"));
    EXPECT_TRUE(enabled(label).at("File/Save"));
  }
  EXPECT_FALSE(enabled(script1).at("Edit/Undo"));
  EXPECT_FALSE(enabled(script1).at("Edit/Add Cue/1: Lighting"));
  // Flags only: no item was made, removed or appended.
  EXPECT_EQ(layer.writes.count("make"), 0u);
  // The map is keyed by the kind of write, so a count of 0 means that no such write was recorded.
  EXPECT_EQ(layer.writes.count("remove_at"), 0u);
  // The other show's bar is as it was.
  EXPECT_EQ(bar(script2), second_before);
  EXPECT_TRUE(enabled(script2).at("Edit/Undo"));
}

TEST_F(DocumentMenus, ARenamedCategoryRefreshesTheScriptWindowsCategorySubmenus) {
  const std::string widgets_before = bar(widgets1);
  edit_show(doc1, [](crdt::Document& d) {
    // Index 1 is the second category, which the menus number from 1: hence "2: Sound Effects" and
    // RenumberCuesInCategory:2 below.
    auto sound = std::get<crdt::Map>(*d.get_list("cueCategories").get(1));
    (void)sound.set("fullName", std::string("Sound Effects"));
  });
  EXPECT_NE(bar(script1).find("2: Sound Effects"), std::string::npos);
  EXPECT_NE(bar(script1).find("    Sound Effects [RenumberCuesInCategory:2:Document:1-Pdf]"), std::string::npos);
  EXPECT_EQ(bar(widgets1), widgets_before);
  // The script window's bar changed its text without a new bar being set on the window.
  EXPECT_EQ(layer.writes.count("set_window_menu"), 0u);
  EXPECT_EQ(bar(script2).find("Sound Effects"), std::string::npos);
}

// A write into the cues alone cannot change a bar: the document reads and
// writes no menu for it, yet marks the show edited.
TEST_F(DocumentMenus, ACueEditLeavesEveryBarAloneAndMarksTheShowEdited) {
  edit_show(doc1, [](crdt::Document& d) {
    auto cues = d.get_list("cues");
    // Covers both cases: a show without cues gets its first one, otherwise the first cue is
    // changed.
    if (cues.size() == 0) (void)cues.insert_map(0)->set("cueNotes", std::string("new"));
    else (void)std::get<crdt::Map>(*cues.get(0)).set("cueNotes", std::string("Moved"));
  });
  EXPECT_EQ(layer.total_writes(), 0);
  // The title proves that the edit arrived, so the 0 writes above are not those of a lost update.
  EXPECT_EQ(world.desktop.windows.at(script1).title, "One.shw - edited");
}

TEST_F(DocumentMenus, NewRecentFilesReachEveryWindowOfTheDocument) {
  // SetUp already sent this list, so sending it again must write nothing.
  world.tell(doc1, SetRecentFiles{recent});
  EXPECT_EQ(layer.total_writes(), 0);

  // A missing file stays in the submenu but is disabled, while one that exists can be chosen.
  const RecentFiles longer = {{"/shows/Two.shw", RecentFileStatus::exists}, {"/shows/One.shw", RecentFileStatus::missing}};
  world.tell(doc1, SetRecentFiles{longer});
  for (const auto& label : {script1, widgets1}) {
    SCOPED_TRACE(label);
    EXPECT_TRUE(enabled(label).at("File/Open Recent/Two.shw"));
    EXPECT_FALSE(enabled(label).at("File/Open Recent/One.shw"));
  }
  EXPECT_EQ(enabled(script2).count("File/Open Recent/Two.shw"), 0u);
}

TEST_F(DocumentMenus, AWindowShowingAnotherWindowsBarGetsItsOwn) {
  // The script window showing the widgets window's bar.
  layer.drop_bar(script1);
  // Both windows' entries are changed behind the document's back: script1 now has a bar, but with
  // the widgets window's items, so finding some bar there is not enough.
  layer.window_bars[script1] = layer.window_bars.at(widgets1);
  layer.window_bars.erase(widgets1);
  EXPECT_TRUE(world.ask(doc1, SetWindowMenu{script1, recent, DocumentWindowType::Pdf}).has_value());
  EXPECT_NE(bar(script1).find("Add Cue:"), std::string::npos);
  // One write of this kind means that the right bar was set on the window once.
  EXPECT_EQ(layer.writes.at("set_window_menu"), 1);
}

}  // namespace
}  // namespace document_test
