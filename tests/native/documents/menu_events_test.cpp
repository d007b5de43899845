// What document menu items send to the pages: plain events to the window
// whose menu was used, the saves to the document's script window unless a
// save is running.
#include <gtest/gtest.h>

#include "core_test_fixture.hpp"
#include "menu_bar_and_events/event_emitters.hpp"

namespace document_test {
namespace {

struct MenuEvents : CoreTest {
  void SetUp() override {
    open_shows({"One.shw", "Two.shw"});
    core.add_window(kWidgets1, 1);
    listen({kScript1, kWidgets1, kScript2}, {events::AppEvent::OpenFind, events::AppEvent::Undo,
                                             events::AppEvent::SaveShowFile, events::AppEvent::SaveAsShowFile});
  }

  std::size_t heard(const char* window, const char* event) const { return CoreTest::heard(window, event).size(); }
};

TEST_F(MenuEvents, APlainEventReachesOnlyTheWindowWhoseMenuWasUsed) {
  event_emitters::open_find(core.app, kWidgets1);
  event_emitters::undo(core.app, kScript1);
  core.settle();
  EXPECT_EQ(heard(kWidgets1, "OpenFind"), 1u);
  EXPECT_EQ(heard(kScript1, "OpenFind"), 0u);
  EXPECT_EQ(heard(kScript1, "Undo"), 1u);
  EXPECT_EQ(heard(kWidgets1, "Undo"), 0u);
  EXPECT_EQ(heard(kScript2, "Undo"), 0u);
  // A window that is gone is no failure.
  event_emitters::zoom_in(core.app, "Document:9-Pdf");
  core.settle();
}

TEST_F(MenuEvents, SavesGoToTheDocumentsScriptWindowUnlessASaveIsRunning) {
  event_emitters::save_show_file(core.app, kWidgets1);
  event_emitters::save_as_show_file(core.app, kScript2);
  event_emitters::save_show_file(core.app, "Welcome");  // no document: nothing
  core.settle();
  EXPECT_EQ(heard(kScript1, "SaveShowFile"), 1u);
  EXPECT_EQ(heard(kWidgets1, "SaveShowFile"), 0u);
  EXPECT_EQ(heard(kScript2, "SaveAsShowFile"), 1u);
  EXPECT_EQ(heard(kScript2, "SaveShowFile"), 0u);

  ASSERT_TRUE(core.run(core.document(1).ask(document_state::TrySetSaveInProgress{})).value());
  event_emitters::save_show_file(core.app, kScript1);
  event_emitters::save_as_show_file(core.app, kWidgets1);
  core.settle();
  EXPECT_EQ(heard(kScript1, "SaveShowFile"), 1u);
  EXPECT_EQ(heard(kScript1, "SaveAsShowFile"), 0u);
}

}  // namespace
}  // namespace document_test
