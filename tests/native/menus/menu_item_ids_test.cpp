// Menu item ids: every kind round-trips through its text, and texts that
// are not well-formed ids read as none.
#include <gtest/gtest.h>

#include "menu_bar_and_events/menu_catalogues.hpp"
#include "menu_bar_and_events/menu_item_ids.hpp"
#include "menu_bar_and_events/menu_items.hpp"

namespace menus {
namespace {

// Checks the text form of menu item ids, the enabled state of document items by view mode, and the
// parsing of shortcut texts. The id tests go through from_id() and to_id(): readable texts are
// parsed, compared and written back, malformed ones have to give no id, and recent file ids are
// made from awkward labels and paths and read again. The tests share no state.
struct ParseCase {
  std::string text;
  std::optional<AppMenuItemId> id;
  std::string written;  // to_id of the result, when it differs from `text`
};

TEST(MenuItemIds, TextsReadAsTheirIdsAndWriteBack) {
  // A window label is whatever follows the last fixed field, colons included, and may be empty.
  // Surplus fields after a Global item are dropped. Category numbers allow a plus sign and leading
  // zeros, run up to 255 and are written back plain: "007" reads as 7 and is written as "7".
  const std::vector<ParseCase> cases = {
      {"Global:Quit", GlobalItem{GlobalWindowMenuItemId::Quit}, ""},
      {"Global:Quit:extra", GlobalItem{GlobalWindowMenuItemId::Quit}, "Global:Quit"},
      {"Global:CloseWindows", GlobalItem{GlobalWindowMenuItemId::CloseWindows}, ""},
      {"Document:Save:Document:1-Pdf", DocumentItem{DocumentMenuItemId::Save, "Document:1-Pdf"}, ""},
      {"Document:ConnectColab:Document:2-Widgets", DocumentItem{DocumentMenuItemId::ConnectColab, "Document:2-Widgets"},
       ""},
      {"Document:ExportPDF:x", DocumentItem{DocumentMenuItemId::ExportPDF, "x"}, ""},
      {"Document:Save:", DocumentItem{DocumentMenuItemId::Save, ""}, ""},
      {"AddCue:3:Document:1-Pdf", AddCueItem{3, "Document:1-Pdf"}, ""},
      {"AddCue:+7:Document:1-Pdf", AddCueItem{7, "Document:1-Pdf"}, "AddCue:7:Document:1-Pdf"},
      {"AddCue:007:Document:1-Pdf", AddCueItem{7, "Document:1-Pdf"}, "AddCue:7:Document:1-Pdf"},
      {"AddCue:255:x", AddCueItem{255, "x"}, ""},
      {"RenumberCuesInCategory:1:Document:2-Pdf", RenumberCuesInCategoryItem{1, "Document:2-Pdf"}, ""},
      {"Documentation:Find:Documentation", DocumentationItem{DocumentationMenuItemId::Find, "Documentation"}, ""},
      {"RecentFile:V2VsY29tZQ:L3gveQ", RecentFileItem{"Welcome", "/x/y"}, ""},
      {"RecentFile::", RecentFileItem{"", ""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = from_id(c.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, *c.id);
    EXPECT_EQ(to_id(*parsed), c.written.empty() ? c.text : c.written);
  }
}

TEST(MenuItemIds, MalformedTextsAreNoIds) {
  // Case and spaces count, and a number has to fit: 255 reads above, 256 does not. "Document:Save"
  // lacks the colon that introduces a label, even an empty one. For recent files, padding,
  // characters outside the URL alphabet, a third field and stray low bits are refused:
  // "V2VsY29tZQ" reads as "Welcome" above, while the same text ending in "R" sets a bit beyond the
  // last whole byte.
  for (const std::string text : {"", "Global", "Global:", "Global:Nonsense", "global:Quit", "Global:quit",
                                 "Global: Quit", "Bogus", "Document:Save", "Document:Nonsense:x", "AddCue:256:x",
                                 "AddCue:-1:x", "AddCue::x", "AddCue:+:x", "AddCue:1", "AddCue: 1:x", "AddCue:1a:x",
                                 "Documentation:Find", "Documentation:Search:Documentation", "RecentFile:Empty",
                                 "RecentFile:V2VsY29tZQ==:L3gveQ", "RecentFile:V2Vs+29tZQ:L3gveQ",
                                 "RecentFile:V2VsY29tZR:L3gveQ", "RecentFile:_w:L3gveQ", "RecentFile:V:L3gveQ",
                                 "RecentFile:V2VsY29tZQ:L3g:veQ"}) {
    EXPECT_FALSE(from_id(text).has_value()) << text;
  }
}

TEST(MenuItemIds, RecentFileIdsCarryAnyLabelAndPath) {
  for (const auto& [label, path] : std::vector<std::pair<std::string, std::string>>{
           {"Document:3-Pdf", "/shows/a:b/Storm: Act 1.shw"},
           {"Welcome", "/tmp/ünïcödé ✓.shw"},
           {"", "relative/path.shw"},
           {"Update", "/x/y?>~"}}) {
    const std::string text = to_id(RecentFileItem{label, path});
    // The search starts behind the prefix and its colon. When the first colon found is also the
    // last, one separator is left, so colons in the label and path have been encoded away.
    EXPECT_EQ(text.find(':', std::string("RecentFile:").size()), text.rfind(':')) << text;  // two colons only
    // The last path tests the alphabet: its group "y?>" splits into 30, 19, 60 and 62, and 62 is
    // "+" in standard base64.
    EXPECT_EQ(text.find_first_of("+/="), std::string::npos) << text;
    const auto parsed = from_id(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(*parsed, AppMenuItemId(RecentFileItem{label, path}));
  }
  // Valid base64 that is not UTF-8.
  EXPECT_FALSE(from_id("RecentFile:_w:_w").has_value());
}

TEST(MenuItemIds, TheSameItemInTwoWindowsDiffersOnlyInTheLabel) {
  EXPECT_EQ(to_id(DocumentItem{DocumentMenuItemId::Merge, "Document:1-Pdf"}), "Document:Merge:Document:1-Pdf");
  EXPECT_EQ(to_id(DocumentItem{DocumentMenuItemId::Merge, "Document:2-Widgets"}), "Document:Merge:Document:2-Widgets");
  EXPECT_EQ(*window_label_of(DocumentItem{DocumentMenuItemId::Merge, "Document:2-Widgets"}), "Document:2-Widgets");
  // The label comes as a pointer, which is null for an item that belongs to no window, so check it
  // before reading through it.
  EXPECT_EQ(window_label_of(GlobalItem{GlobalWindowMenuItemId::Quit}), nullptr);
}

TEST(MenuCatalogues, ViewModeMasksEnableItemsByMode) {
  using M = ShowViewMode;
  struct Row {
    DocumentMenuItemId id;
    bool edit, performance, customize;
  };
  // The rows cover four patterns: on in all modes, off in performance mode, off in customize mode,
  // and on in edit mode alone.
  for (const Row row : {Row{DocumentMenuItemId::Save, true, true, true},
                        Row{DocumentMenuItemId::Open, true, false, true},
                        Row{DocumentMenuItemId::ToggleEditPerformanceMode, true, true, false},
                        Row{DocumentMenuItemId::SaveAs, true, false, false},
                        Row{DocumentMenuItemId::AboutShowFile, true, true, true},
                        Row{DocumentMenuItemId::Merge, true, false, false}}) {
    SCOPED_TRACE(std::string(name_of(row.id)));
    EXPECT_EQ(enabled_in(row.id, M::editMode), row.edit);
    EXPECT_EQ(enabled_in(row.id, M::performanceMode), row.performance);
    EXPECT_EQ(enabled_in(row.id, M::customizeViewMode), row.customize);
  }
}

TEST(MenuAccelerators, TextsBecomeShortcutsWithControlForCommand) {
  struct Case {
    std::string text;
    std::optional<app::MenuAccelerator> shortcut;
  };
  // The flags are control, alt and shift, in that order. Letters are lowered and named keys keep
  // their spelling. A missing or unknown key, an unknown modifier and an F key out of range give
  // none: F4 reads, F0 and F25 do not.
  const std::vector<Case> cases = {
      {"CmdOrCtrl+S", app::MenuAccelerator{true, false, false, "s"}},
      {"CmdOrCtrl+Shift+S", app::MenuAccelerator{true, false, true, "s"}},
      {"Ctrl+W", app::MenuAccelerator{true, false, false, "w"}},
      {"Alt+F4", app::MenuAccelerator{false, true, false, "F4"}},
      {"CmdOrCtrl+=", app::MenuAccelerator{true, false, false, "="}},
      {"CmdOrCtrl+-", app::MenuAccelerator{true, false, false, "-"}},
      {"CmdOrCtrl+,", app::MenuAccelerator{true, false, false, ","}},
      {"CmdOrCtrl+Enter", app::MenuAccelerator{true, false, false, "Enter"}},
      {"CmdOrCtrl+9", app::MenuAccelerator{true, false, false, "9"}},
      {"", std::nullopt},
      {"CmdOrCtrl+", std::nullopt},
      {"Hyper+S", std::nullopt},
      {"CmdOrCtrl+Nonsense", std::nullopt},
      {"CmdOrCtrl+F0", std::nullopt},
      {"CmdOrCtrl+F25", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_accelerator(c.text), c.shortcut) << c.text;
}

}  // namespace
}  // namespace menus
