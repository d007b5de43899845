// Saving a show through its document actor: the file, the save guard, the
// dialogs and the saved flag.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "document_test_support.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "shw_file/read_shw_file.hpp"
#include "state/document/file_errors.hpp"

namespace document_test {
namespace {

namespace fs = std::filesystem;
using crdt_state::CrdtDocKind;

// Owns one fresh directory: made by the constructor, removed with all its contents by the
// destructor.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a writable
    // array and not a pointer to a string literal.
    char pattern[] = "/tmp/orvelle-documents-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ignored;
    // A test may have taken away the folder's write permission, and without it the entries inside
    // cannot be deleted, so the permissions come back before remove_all. Failures go into the
    // error code, which is dropped, so that cleaning up does not throw from a destructor.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
  }
};

// Builds the same cue for the same n, so two shows made separately can be compared. Adding 1000
// keeps the number at four digits for n from 0 to 8999, which with the eight zeros fills the
// twelve digits of the id's last group: cue(3) ends in 000000001003.
file_struct::CueState cue(int n) {
  file_struct::CueState c;
  c.id = file_struct::CueId::from_literal("00000000-0000-4000-8000-00000000" + std::to_string(1000 + n));
  c.cue_number = std::to_string(n);
  c.cue_category = file_struct::fixed_ids::lighting;
  c.cue_description = "cue " + std::to_string(n);
  return c;
}

// The show the page sends: its own edits on top of what the core holds.
file_struct::ShowFile page_show(int cues) {
  file_struct::ShowFile show;
  for (int n = 1; n <= cues; ++n) show.cues.push_back(cue(n));
  show.settings.cue_scale = 1.5;
  return show;
}

// The order of the members matters: `file` is built from `dir`, and `doc` from `world` and `file`.
// Destruction runs the other way, so the document and the world are gone before the directory is
// deleted.
struct SaveTest : ::testing::Test {
  TempDir dir;
  fs::path file = dir.path / "Hamlet.shw";
  World world;
  DocumentActorRef doc = *world.open(saved_show_parts(1, file));
  std::string script = World::script_label(1);

  // Reads the title afresh at each call, since the tests compare it before and after a message.
  // `at` throws if the script window is not there.
  std::string title() { return world.desktop.windows.at(script).title; }
};

TEST_F(SaveTest, WritesAFileThatReadsBackToThePagesShow) {
  // Set before the save, because the save records where the window stands. At scale 2.0 the
  // physical pixels halve and halves round away from zero: 200 to 100, -3 to -2, 1601 to 801, 900
  // to 450.
  world.desktop.windows.at(script).geometry = app::WindowGeometry{{200, -3}, {1601, 900}, 2.0};
  const file_struct::ShowFile show = page_show(3);
  const Bytes pdf = {'%', 'P', 'D', 'F', '-', '1'};
  auto saved = world.ask(doc, SaveShwFile{show, pdf, std::nullopt});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, file);

  auto read = shw_file::read_shw_file(file);
  ASSERT_TRUE(read) << read.error().text();
  file_struct::ShowFile expected = show;
  // The page's show carries no such window state: the save adds it to the user's entry, and this
  // is the one difference expected between what was sent and what the file holds.
  expected.user_settings_by_username.begin()->second.view_settings.document_window_states = {
      {file_struct::DocumentWindowType::Pdf, {100, -2, 801, 450, true}}};
  EXPECT_EQ(file_struct::json_io::write_value(read->show_file), file_struct::json_io::write_value(expected));
  EXPECT_EQ(read->pdf_bytes, pdf);
  EXPECT_EQ(read->schema_version, file_struct::FileSchemaVersion::V0_13_0);
  // The file names the version of the application that wrote it.
  std::ifstream written(file);
  EXPECT_EQ(Json::parse(written).at("appVersion"), "9.8.7");

  auto success = world.events_for(script, "SaveSuccess");
  ASSERT_EQ(success.size(), 1u);
  EXPECT_EQ(success.front().payload, Json({{"filePath", file.string()}, {"fileName", "Hamlet.shw"}}));
  EXPECT_EQ(world.recent_added, std::vector<std::string>{file.string()});
}

TEST_F(SaveTest, ASaveOfWhatTheCoreHoldsMarksTheShowSaved) {
  // Marks the show edited first, so that the clean title at the end can only come from the save.
  world.tell(doc, SetSavedStatus{false});
  ASSERT_EQ(title(), "Hamlet.shw - edited");
  // Goes through show_file_from_doc_json because the document's JSON is laid out differently from
  // a show file's: the default user name sits under "root".
  auto show = show_file_from_doc_json(*world.ask(doc, GetCrdtJson{CrdtDocKind::Show}));
  ASSERT_TRUE(show);
  ASSERT_TRUE(world.ask(doc, SaveShwFile{*show, {}, std::nullopt}));
  EXPECT_EQ(title(), "Hamlet.shw");
}

TEST_F(SaveTest, AShowSavedBehindTheCoresNewerEditsStaysEdited) {
  // Another window changed the show after the page composed its save.
  auto core_json = [&] { return *world.ask(doc, GetCrdtJson{CrdtDocKind::Show}); };
  // Taken before the edit below, so it still has the old cue scale when it is saved later.
  const file_struct::ShowFile composed = *show_file_from_doc_json(core_json());
  const Bytes snapshot = *world.ask(doc, GetCrdtBinarySnapshot{CrdtDocKind::Show});
  // A second copy of the document plays the other window: it is edited on its own, and only its
  // update is sent to the core.
  auto replica = *crdt_state::CrdtDocType::initialize_from_snapshot(snapshot);
  // The version from before the edit; exporting from it yields just the change made since.
  const auto before = replica->oplog_vv();
  replica->with_document([](crdt::Document& d) { (void)d.get_map("settings").set("cueScale", 4.0); });
  replica->commit();
  world.tell(doc, ProcessInternalCrdtUpdate{*replica->export_updates(before), std::nullopt,
                                            window_labels::DocumentWindowLabelStruct{1, file_struct::DocumentWindowType::Widgets},
                                            0, CrdtDocKind::Show});
  ASSERT_EQ(title(), "Hamlet.shw - edited");

  // The save succeeds and writes the file, but the file has the old cue scale while the core holds
  // 4.0, so the title must keep its edited mark. Clearing the mark after any successful write
  // would hide the unsaved change.
  ASSERT_TRUE(world.ask(doc, SaveShwFile{composed, {}, std::nullopt}));
  EXPECT_EQ(title(), "Hamlet.shw - edited");
  EXPECT_TRUE(fs::exists(file));

  // The page saves again with the newer show: now the file holds it.
  ASSERT_TRUE(world.ask(doc, SaveShwFile{*show_file_from_doc_json(core_json()), {}, std::nullopt}));
  EXPECT_EQ(title(), "Hamlet.shw");
}

TEST_F(SaveTest, ASaveAheadOfTheCoreBecomesSavedWhenTheCoreCatchesUp) {
  // The page saves before its last change reached the core.
  const Bytes snapshot = *world.ask(doc, GetCrdtBinarySnapshot{CrdtDocKind::Show});
  // The reverse order of the test above: the replica's edit is saved first and sent to the core
  // afterwards.
  auto replica = *crdt_state::CrdtDocType::initialize_from_snapshot(snapshot);
  const auto before = replica->oplog_vv();
  replica->with_document([](crdt::Document& d) { (void)d.get_map("settings").set("cueScale", 4.0); });
  replica->commit();
  // The file now holds a cue scale of 4.0 that the core has not seen, so the two differ and the
  // show counts as edited.
  ASSERT_TRUE(world.ask(doc, SaveShwFile{*show_file_from_doc_json(replica->to_json()), {}, std::nullopt}));
  EXPECT_EQ(title(), "Hamlet.shw - edited");
  // This update brings the core to the content last saved, and the mark goes away without a second
  // save. The document therefore has to compare an incoming change with what was saved, not just
  // flag every update as an edit.
  world.tell(doc, ProcessInternalCrdtUpdate{*replica->export_updates(before), std::nullopt,
                                            window_labels::DocumentWindowLabelStruct{1, file_struct::DocumentWindowType::Pdf},
                                            0, CrdtDocKind::Show});
  EXPECT_EQ(title(), "Hamlet.shw");
}

// Taking the guard is a separate message that the caller sends before saving. SaveShwFile does not
// refuse when the guard is taken, and it frees the guard when it finishes.
TEST_F(SaveTest, TheGuardAdmitsOneSaveAtATimeAndEverySaveReleasesIt) {
  EXPECT_TRUE(world.ask(doc, TrySetSaveInProgress{}));
  EXPECT_FALSE(world.ask(doc, TrySetSaveInProgress{}));
  EXPECT_TRUE(world.ask(doc, GetSaveInProgress{}));
  ASSERT_TRUE(world.ask(doc, SaveShwFile{page_show(1), {}, std::nullopt}));
  EXPECT_FALSE(world.ask(doc, GetSaveInProgress{}));
}

TEST_F(SaveTest, AFailedWriteLeavesTheOldFileSaysWhyAndFreesTheGuard) {
  ASSERT_TRUE(world.ask(doc, SaveShwFile{page_show(2), {}, std::nullopt}));
  const auto original = shw_file::read_shw_file(file);
  ASSERT_TRUE(original);
  world.tell(doc, SetSavedStatus{false});

  // A folder the process may not write to (as root, permissions do not stop
  // writes, so a folder that does not exist stands in).
  fs::path target;
  if (::geteuid() != 0) {
    // Without the write bit no entry can be created or renamed in the folder, while read and
    // execute still let the test read the old file afterwards. TempDir's destructor gives the bit
    // back.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    target = file;
  } else {
    target = dir.path / "gone" / "Hamlet.shw";
  }
  ASSERT_TRUE(world.ask(doc, TrySetSaveInProgress{}));
  auto failed = world.ask(doc, SaveShwFile{page_show(5), {}, target});
  ASSERT_FALSE(failed);
  // rfind with position 0 tests for a prefix. Only the prefix is compared, because the rest
  // depends on which of the two targets failed.
  EXPECT_EQ(failed.error().rfind("Failed to create or write to file: ", 0), 0u) << failed.error();
  auto popups = world.events_for(script, "FailureMessage");
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups.front().payload, "Error: " + failed.error());
  EXPECT_FALSE(world.ask(doc, GetSaveInProgress{}));
  EXPECT_EQ(title(), "Hamlet.shw - edited");
  // A failed save must not move the document to the path it tried, which shows when the target is
  // the folder that does not exist.
  EXPECT_EQ(world.ask(doc, GetFilePath{}), file);
  auto after = shw_file::read_shw_file(file);
  ASSERT_TRUE(after);
  // The old file still holds the show with two cues, not the five of the failed save.
  EXPECT_EQ(after->show_file, original->show_file);
}

TEST(SaveNewShow, OpensTheSaveDialogAndThenSavesWhereTheUserChose) {
  TempDir dir;
  World world;
  auto doc = *world.open(new_show_parts(1, fs::path("/scripts/Hamlet.pdf")));
  const std::string script = World::script_label(1);
  EXPECT_EQ(world.desktop.windows.at(script).title, "Hamlet - unsaved");
  // The suggestion comes from the script's path: its name with .shw in place of .pdf, and its
  // folder.
  EXPECT_EQ(world.ask(doc, GetSaveDialogSuggestion{}), (SaveDialogSuggestion{"Hamlet.shw", fs::path("/scripts")}));

  // No location yet: the dialog opens; the user cancels.
  ASSERT_TRUE(world.ask(doc, TrySetSaveInProgress{}));
  // The request fails at once instead of waiting for the dialog, so the guard is checked only
  // after the world has settled.
  auto first = world.ask(doc, SaveShwFile{page_show(1), {}, std::nullopt});
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "A save location is required");
  ASSERT_EQ(world.desktop.save_dialogs.size(), 1u);
  EXPECT_EQ(world.desktop.save_dialogs.back().file_name, "Hamlet.shw");
  EXPECT_EQ(world.desktop.save_dialogs.back().directory, "/scripts");
  world.settle();
  EXPECT_FALSE(world.ask(doc, GetSaveInProgress{}));

  // Save As: the guard stays taken until the dialog closes with a path.
  world.desktop.save_answers.push_back((dir.path / "Draft").string());
  ASSERT_TRUE(world.ask(doc, TrySetSaveInProgress{}));
  // The chosen path has no extension, and the file is expected as Draft.shw, so the save adds it.
  world.ask(doc, SaveAsShwFile{page_show(2), Bytes{'%'}});
  world.settle();
  const fs::path draft = dir.path / "Draft.shw";
  ASSERT_TRUE(fs::exists(draft));
  EXPECT_EQ(shw_file::read_shw_file(draft)->show_file.cues.size(), 2u);
  EXPECT_FALSE(world.ask(doc, GetSaveInProgress{}));
  EXPECT_EQ(world.ask(doc, GetFilePath{}), draft);
  // The title takes the new file name but stays edited, because the two cues came from the page
  // and the core does not hold them.
  EXPECT_EQ(world.desktop.windows.at(script).title, "Draft.shw - edited");

  // Later saves go there without a dialog.
  ASSERT_TRUE(world.ask(doc, SaveShwFile{page_show(3), {}, std::nullopt}));
  // Still two: the cancelled dialog and the Save As.
  EXPECT_EQ(world.desktop.save_dialogs.size(), 2u);
  EXPECT_EQ(shw_file::read_shw_file(draft)->show_file.cues.size(), 3u);
}

TEST(SaveNewShow, ASaveAsWithoutItsScriptWindowGivesTheGuardBack) {
  World world;
  auto doc = *world.open(new_show_parts(1));
  // With the script window closed no dialog can return a path later, so the guard has to be given
  // back right away, or every later attempt to take it would be refused.
  world.desktop.close_window(World::script_label(1));
  ASSERT_TRUE(world.ask(doc, TrySetSaveInProgress{}));
  world.ask(doc, SaveAsShwFile{page_show(1), {}});
  EXPECT_TRUE(world.desktop.save_dialogs.empty());
  EXPECT_FALSE(world.ask(doc, GetSaveInProgress{}));
}

TEST(SaveNewShow, TheDialogOfADocumentThatClosedMeanwhileSavesNothingElsewhere) {
  TempDir dir;
  World world;
  // Optional, so that the test can drop its own reference to the document as well as stopping it.
  std::optional<DocumentActorRef> doc = *world.open(new_show_parts(1));
  world.desktop.save_answers.push_back((dir.path / "Late").string());
  // The user picks a path only after the document has gone and a new one
  // took its number: the new document must not take the old show's save.
  world.desktop.pick_save_path_hold = true;
  // The dialog is now open for the first document, and its answer is held back until
  // release_save_dialog.
  world.ask(*doc, SaveAsShwFile{page_show(1), {}});
  doc->stop();
  doc.reset();
  // Frees number 1, so that the next document can be opened under it.
  world.registry.erase(1);
  world.settle();
  auto successor = *world.open(new_show_parts(1));
  world.desktop.release_save_dialog();
  world.settle();
  EXPECT_FALSE(fs::exists(dir.path / "Late.shw"));
  // The successor has the same number, yet it must not gain a path: the dialog's answer belongs to
  // the document that asked, not to whichever holds its number now.
  EXPECT_EQ(world.ask(successor, GetFilePath{}), std::nullopt);
  auto popups = world.events_for(World::script_label(1), "FailureMessage");
  ASSERT_FALSE(popups.empty());
  EXPECT_EQ(popups.back().payload, "Error: Failed to get the document instance actor: No document instance found for ID 1");
}

TEST(FileErrors, TheOperatingSystemsCodeIsReadFromTheTextsEnd) {
  EXPECT_EQ(os_error_code("Operation not permitted (os error 1)"), 1);
  EXPECT_TRUE(is_not_permitted("Operation not permitted (os error 1)"));
  // Code 13 also denies access, but only code 1 counts as "not permitted" here.
  EXPECT_FALSE(is_not_permitted("Permission denied (os error 13)"));
  EXPECT_EQ(os_error_code("no code here"), std::nullopt);
  EXPECT_EQ(os_error_code("(os error x)"), std::nullopt);
}

}  // namespace
}  // namespace document_test
