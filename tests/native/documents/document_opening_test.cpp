// Opening show files through the global state actor and the real document
// factory: numbers, files already open, the dialogs of files that cannot be
// opened, the older-schema notice and the windows a show was saved with.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "document_core_support.hpp"
#include "shw_file/file_io.hpp"
#include "shw_file/read_shw_file.hpp"

namespace document_test {
namespace {

using global_state::testing::Dialog;

std::vector<std::int32_t> open_numbers(Core& core) {
  return core.run(core.global->ask(global_state::GetAllDocumentInstanceIds{})).value();
}

TEST(Opening, NumbersFillTheGapsThatClosedDocumentsLeft) {
  Core core;
  EXPECT_EQ(core.open(core.write_show("a.shw")), 1);
  EXPECT_EQ(core.open(core.write_show("b.shw")), 2);
  EXPECT_EQ(core.open(core.write_show("c.shw")), 3);
  core.close(2);
  EXPECT_EQ(open_numbers(core), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(core.services->destroyed_windows.front(), "Document:2-Pdf");

  EXPECT_EQ(core.open(core.write_show("d.shw")), 2);
  EXPECT_EQ(core.open(core.write_show("e.shw")), 4);
  // The new document 2 is the file just opened, with its own script window.
  EXPECT_EQ(*core.run(core.document(2).ask(GetFilePath{})).value(), core.dir / "d.shw");
  EXPECT_TRUE(core.desktop.windows.contains("Document:2-Pdf"));
  EXPECT_TRUE(core.services->messages.empty());
}

TEST(Opening, AFileThatIsAlreadyOpenIsFocusedWhateverPathNamesIt) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& file)> other_path;
  };
  const Case cases[] = {
      {"the same text", [](const fs::path& file) { return file; }},
      {"a dot and a double slash", [](const fs::path& file) { return file.parent_path() / "." / "" / file.filename(); }},
      {"a symbolic link",
       [](const fs::path& file) {
         auto link = file.parent_path() / "link.shw";
         fs::create_symlink(file, link);
         return link;
       }},
      {"a hard link",
       [](const fs::path& file) {
         auto link = file.parent_path() / "hard.shw";
         fs::create_hard_link(file, link);
         return link;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Core core;
    const auto file = core.write_show("Show.shw");
    ASSERT_EQ(core.open(file), 1);
    EXPECT_EQ(core.open(c.other_path(file)), std::nullopt);
    EXPECT_EQ(open_numbers(core), std::vector<std::int32_t>{1});
    EXPECT_EQ(core.services->shown_windows, std::vector<std::string>{"Document:1-Pdf"});
    EXPECT_TRUE(core.services->messages.empty());
  }
}

TEST(Opening, AnotherFileOfTheSameNameIsNotTakenForTheOpenOne) {
  Core core;
  const auto first = core.write_show("Show.shw");
  fs::create_directory(core.dir / "other");
  const auto second = core.dir / "other" / "Show.shw";
  fs::copy_file(first, second);
  EXPECT_EQ(core.open(first), 1);
  EXPECT_EQ(core.open(second), 2);
  EXPECT_TRUE(core.services->shown_windows.empty());
}

// Rewrites the schema version a file states.
void restate_schema(const fs::path& file, const std::string& version) {
  auto bytes = shw_file::read_whole_file(file);
  ASSERT_TRUE(bytes.has_value());
  std::string text(bytes->view());
  const std::string current = "\"schemaVersion\":\"V0_13_0\"";
  const auto at = text.find(current);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, current.size(), "\"schemaVersion\":\"" + version + "\"");
  ASSERT_TRUE(shw_file::replace_file(file, text).has_value());
}

TEST(Opening, AFileThatCannotBeOpenedShowsItsDialogAndOpensNothing) {
  struct Case {
    const char* name;
    std::function<fs::path(Core&)> make;
    Dialog dialog;
  };
  const Case cases[] = {
      {"a newer schema",
       [](Core& core) {
         auto file = core.write_show("Newer.shw");
         restate_schema(file, "V0_14_0");
         return file;
       },
       {"App Update Required",
        "This file was created with a newer version of Orvelle (Version 0.14.0 or greater). Please update your app "
        "to open this file."}},
      {"not JSON",
       [](Core& core) {
         auto file = core.dir / "Broken.shw";
         std::ofstream(file) << "not a show";
         return file;
       },
       {"File Parse Error",
        "This file appears to be corrupted or incompatible. Please check the file for corruption or try opening a "
        "different file."}},
      {"a missing file", [](Core& core) { return core.dir / "Gone.shw"; },
       {"File Read Error", "Failed to read file: No such file or directory (os error 2)"}},
      {"another extension", [](Core& core) { return core.write_show("notes.txt"); },
       {"Window Creation Error",
        "Failed to create document window: Invalid file path extension. Only 'pdf' and 'shw' are supported."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Core core;
    const fs::path file = c.make(core);
    EXPECT_EQ(core.open(file), std::nullopt);
    // A file that was read names itself, so dialogs from a burst of launches can be told apart.
    Dialog expected = c.dialog;
    if (file.extension() == ".shw") expected.text += "\n\nFile: " + file.string();
    EXPECT_EQ(core.services->messages, std::vector<Dialog>{expected});
    EXPECT_TRUE(open_numbers(core).empty());
    EXPECT_TRUE(core.desktop.windows.empty());
  }
}

// The system's "not permitted" is told apart from its other refusals. Root
// may read anything here, so the reading runs in a child process inside a
// user namespace of its own: there the kernel log answers EPERM, and a file
// whose owner has no permissions answers EACCES.
TEST(Opening, AFileTheSystemRefusesSaysHowItWasRefused) {
  Core core;
  const fs::path not_permitted = core.dir / "Kernel.shw";
  fs::create_symlink("/proc/kmsg", not_permitted);
  const fs::path denied = core.write_show("Locked.shw");
  fs::permissions(denied, fs::perms::none);
  const std::vector<fs::path> files{not_permitted, denied};

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_ends[0]);
    alarm(20);
    if (unshare(CLONE_NEWUSER) != 0) _exit(77);
    // Were the kernel log readable here, reading it would take its lines.
    const int probe = open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
    if (probe >= 0 || errno != EPERM) _exit(77);
    std::string titles;
    for (const auto& file : files) {
      auto read = shw_file::read_shw_file(file);
      const auto dialog = read ? global_state::DocumentInitError{"read", ""} : read_error_dialog(read.error());
      titles += dialog.title + "|" + dialog.text + "\n";
    }
    const bool written = write(pipe_ends[1], titles.data(), titles.size()) == static_cast<ssize_t>(titles.size());
    _exit(written ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string titles;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) titles.append(buffer, static_cast<size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user namespace in which the kernel log is refused";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(titles,
            "File Permission Denied|Orvelle needs permission to access your files. Please allow access to required "
            "folders in System Settings > Privacy & Security > Files and Folders > Orvelle\n"
            "File Read Error|Failed to read file: Permission denied (os error 13)\n");
}

TEST(Opening, AnOlderSchemaOpensAndThenShowsTheMigrationNotice) {
  Core core;
  const auto older = core.copy_fixture("older/v0_12_2.minimal.shw", "Older.shw");
  EXPECT_EQ(core.open(older), 1);
  EXPECT_EQ(core.services->messages,
            (std::vector<Dialog>{{"File Migration",
                                  "This file was created with an older version of Orvelle. It will be updated to the "
                                  "current format when you save."}}));
  EXPECT_TRUE(core.desktop.windows.contains("Document:1-Pdf"));

  // A file of the current schema opens without a notice.
  core.services->messages.clear();
  EXPECT_EQ(core.open(core.write_show("Current.shw")), 2);
  EXPECT_TRUE(core.services->messages.empty());
}

TEST(Opening, TheWindowsAShowWasSavedWithOpenAgain) {
  Core core;
  file_struct::ShwFile file;
  file.pdf_bytes = {'%', 'P', 'D', 'F'};
  set_document_window_states_on_show_file(
      file.show_file, {{DocumentWindowType::Pdf, {0, 0, 900, 700, true}},
                       {DocumentWindowType::Widgets, {40, 50, 300, 200, true}},
                       {DocumentWindowType::OscLog, {0, 0, 300, 200, false}}});
  const auto path = core.dir / "Windows.shw";
  ASSERT_TRUE(shw_file::write_shw_file(path, file, "9.8.7").has_value());

  EXPECT_EQ(core.open(path), 1);
  EXPECT_TRUE(core.desktop.windows.contains("Document:1-Pdf"));
  ASSERT_TRUE(core.desktop.windows.contains("Document:1-Widgets"));
  EXPECT_FALSE(core.desktop.windows.contains("Document:1-OscLog"));
  const auto& widgets = core.desktop.windows.at("Document:1-Widgets").options;
  ASSERT_TRUE(widgets.position.has_value());
  EXPECT_EQ(widgets.position->x, 40);
  EXPECT_EQ(widgets.inner_size->width, 300);
}

// The reopened window's close handler outlives the opening: closing it later
// must reach its document (under the sanitizers, without touching anything
// the opening left behind).
TEST(Opening, AWindowReopenedWithItsShowClosesThroughItsDocument) {
  Core core;
  file_struct::ShwFile file;
  file.pdf_bytes = {'%', 'P', 'D', 'F'};
  set_document_window_states_on_show_file(file.show_file, {{DocumentWindowType::Pdf, {0, 0, 900, 700, true}},
                                                            {DocumentWindowType::Widgets, {40, 50, 300, 200, true}}});
  const auto path = core.dir / "Reopened.shw";
  ASSERT_TRUE(shw_file::write_shw_file(path, file, "9.8.7").has_value());
  ASSERT_EQ(core.open(path), 1);
  ASSERT_TRUE(core.desktop.windows.contains("Document:1-Widgets"));

  const auto on_event = core.desktop.windows.at("Document:1-Widgets").options.on_event;
  ASSERT_TRUE(on_event);
  on_event(app::WindowEvent{"Document:1-Widgets", app::WindowEventKind::CloseRequested});
  core.settle();
  EXPECT_FALSE(core.desktop.windows.contains("Document:1-Widgets"));
  EXPECT_TRUE(core.desktop.windows.contains("Document:1-Pdf"));
}

// A show opened from a document's window asks that window to close the way
// its close button does: the document keeps its script window while it
// stays open, and asks first about unsaved changes.
TEST(Opening, AShowOpenedFromADocumentsWindowAsksThatWindowToClose) {
  struct Case {
    const char* name;
    bool saved;
    std::deque<bool> answers;
    std::vector<std::string> dialogs;
    std::vector<std::int32_t> open_after;
  };
  const Case cases[] = {
      {"saved: the document closes", true, {}, {}, {2}},
      {"unsaved and kept", false, {false}, {"Close File"}, {1, 2}},
      {"unsaved and given up", false, {true}, {"Close File"}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Core core;
    ASSERT_EQ(core.open(core.write_show("First.shw")), 1);
    ASSERT_TRUE(core.run(core.document(1).ask(SetSavedStatus{c.saved})).has_value());
    core.desktop.dialog_answers = c.answers;
    const auto other = core.write_show("Second.shw");
    EXPECT_FALSE(core.command("new_window_with_file", {{"file", other.string()}}, "Document:1-Pdf").failed);
    core.settle();
    EXPECT_EQ(open_numbers(core), c.open_after);
    EXPECT_EQ(core.desktop.dialog_titles(), c.dialogs);
    // An open document always keeps its script window; a closed one took its windows along.
    if (c.open_after.front() == 1) {
      EXPECT_TRUE(core.desktop.windows.contains("Document:1-Pdf"));
    } else {
      EXPECT_EQ(core.services->destroyed_windows.front(), "Document:1-Pdf");
    }
    EXPECT_TRUE(core.desktop.windows.contains("Document:2-Pdf"));
  }
}

// The page's open command shows the one show picker the Open items show;
// a chosen show opens for the calling window, which then gives way to it,
// and a cancelled picker changes nothing and says nothing.
TEST(Opening, ThePagesOpenCommandShowsTheShowPickerAndOpensTheChoiceForItsWindow) {
  struct Case {
    const char* name;
    bool chosen;
    std::vector<std::int32_t> open_after;
  };
  const Case cases[] = {{"a show chosen", true, {2}}, {"cancelled", false, {1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Core core;
    ASSERT_EQ(core.open(core.write_show("First.shw")), 1);
    ASSERT_TRUE(core.run(core.document(1).ask(SetSavedStatus{true})).has_value());
    if (c.chosen) core.desktop.pick_answers.push_back(core.write_show("Second.shw").string());
    EXPECT_FALSE(core.command("new_window_open_file", Json::object(), "Document:1-Pdf").failed);
    core.settle();
    ASSERT_EQ(core.desktop.pick_dialogs.size(), 1u);
    const auto& picker = core.desktop.pick_dialogs[0];
    EXPECT_EQ(picker.title, "Open Orvelle File");
    ASSERT_EQ(picker.filters.size(), 1u);
    EXPECT_EQ(picker.filters[0].name, "shw_file");
    EXPECT_EQ(picker.filters[0].extensions, std::vector<std::string>{"shw"});
    EXPECT_FALSE(picker.directory.has_value());
    EXPECT_FALSE(picker.file_name.has_value());
    EXPECT_EQ(open_numbers(core), c.open_after);
    EXPECT_TRUE(core.desktop.dialogs.empty());
    EXPECT_TRUE(core.services->messages.empty());
  }
}

TEST(Opening, AnImportedPdfBecomesANewUnsavedShowNamedAfterIt) {
  Core core;
  auto answer = core.run(core.global->ask(
      global_state::InitializeDocumentInstanceActorFromPdf{{'%', 'P', 'D', 'F'}, std::string("/scripts/Hamlet.pdf")}));
  ASSERT_TRUE(answer.has_value() && answer->has_value());
  EXPECT_EQ((*answer)->document_id, 1);
  EXPECT_EQ(core.desktop.windows.at("Document:1-Pdf").title, "Hamlet - unsaved");
  EXPECT_EQ(core.run(core.document(1).ask(GetSaveDialogSuggestion{})).value().folder, fs::path("/scripts"));
}

}  // namespace
}  // namespace document_test
