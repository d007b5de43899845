#include "state/global_state/global_state_actor.hpp"

#include <fstream>
#include <sstream>

#include "global_state_fixture.hpp"
#include "pdf_import/pending_import.hpp"

namespace global_state::testing {
namespace {

using runtime::ActorError;

// --- The exit handshake -----------------------------------------------------

TEST_F(GlobalStateFixture, QuitWithNoDocumentExitsAtOnceWithThePermit) {
  // The flag false asks for an exit, true for a restart. The checks follow directly, so they rely
  // on tell running the queued work to its end before it returns.
  tell(RequestAppExit{false});
  EXPECT_EQ(services->exits, std::vector<int>{0});
  EXPECT_TRUE(permit.granted());
}

TEST_F(GlobalStateFixture, WhenAllDocumentsAgreeEveryOneIsClosedThenTheAppExits) {
  auto first = open_show("a.shw");
  auto second = open_show("b.shw");
  tell(RequestAppExit{false});

  // Counts of exactly 1 catch a document that is asked or closed twice as well as one that is
  // skipped.
  for (const auto& document : {first, second}) {
    EXPECT_EQ(document->confirm_restart_flags, std::vector<bool>{false});
    EXPECT_EQ(document->shutdowns, 1);
    EXPECT_EQ(document->stops, 1);
  }
  EXPECT_EQ(ask(GetAllDocumentInstanceIds{}).value(), std::vector<std::int32_t>{});
  // A label joins the instance number and the window kind. Four windows of the first document and
  // one of the second show that the closing covers several kinds and goes on to the next document.
  for (const char* label : {"Document:1-Pdf", "Document:1-Widgets", "Document:1-OscLog", "Document:1-OutgoingOscLog",
                            "Document:2-Pdf"}) {
    EXPECT_NE(std::find(services->destroyed_windows.begin(), services->destroyed_windows.end(), label),
              services->destroyed_windows.end())
        << label;
  }
  EXPECT_EQ(services->exits, std::vector<int>{0});
  EXPECT_TRUE(permit.granted());
}

TEST_F(GlobalStateFixture, ARefusalClosesNothingAndTheNextQuitAsksAgainFromTheStart) {
  auto first = open_show("a.shw");
  auto second = open_show("b.shw");
  // The refusal comes from the second document, after the first has agreed. The zero shutdowns
  // below therefore prove that closing waits for the last answer and does not start as consents
  // come in.
  second->confirm_answers.push_back(false);
  tell(RequestAppExit{false});

  EXPECT_EQ(first->confirm_restart_flags.size(), 1u);
  EXPECT_EQ(second->confirm_restart_flags.size(), 1u);
  EXPECT_EQ(first->shutdowns + second->shutdowns, 0);
  EXPECT_TRUE(services->exits.empty());
  EXPECT_TRUE(services->reports.empty());  // a refusal shows nothing
  EXPECT_FALSE(permit.granted());
  // Were this flag left set after a refusal, the next quit would be taken for a second request
  // during a running handshake and ignored.
  EXPECT_FALSE(exit_in_progress());

  // The queued refusal was used up by the first round, so both documents now agree. The first
  // document's count rises to 2 because its earlier consent is not remembered.
  tell(RequestAppExit{false});
  EXPECT_EQ(first->confirm_restart_flags.size(), 2u);
  EXPECT_EQ(services->exits, std::vector<int>{0});
}

TEST_F(GlobalStateFixture, TheFirstRefusalStopsTheQuestions) {
  auto first = open_show("a.shw");
  auto second = open_show("b.shw");
  // Questions go out one at a time in opening order, so a refusal from the first document must
  // leave the second with no question at all, unlike the test above where both were asked.
  first->confirm_answers.push_back(false);
  tell(RequestAppExit{false});
  EXPECT_EQ(second->confirm_restart_flags.size(), 0u);
}

TEST_F(GlobalStateFixture, RestartCarriesTheFlagToEveryDocumentAndRestartsInsteadOfExiting) {
  auto first = open_show("a.shw");
  auto second = open_show("b.shw");
  tell(RequestAppExit{true});
  EXPECT_EQ(first->confirm_restart_flags, std::vector<bool>{true});
  EXPECT_EQ(second->confirm_restart_flags, std::vector<bool>{true});
  // A restart goes through its own service call, so a recorded exit here would mean that the flag
  // was lost after the confirmations.
  EXPECT_EQ(services->restarts, 1);
  EXPECT_TRUE(services->exits.empty());
}

TEST_F(GlobalStateFixture, ASecondRequestWhileOneRunsIsIgnored) {
  auto document = open_show("a.shw");
  // Both requests are queued before the confirmation task can run.
  runtime::spawn(
      io.get_executor(),
      [&]() -> Task<void> {
        // Sends straight to the actor inside one coroutine. The fixture's tell would let the first
        // handshake finish before the second request was sent, and the overlap would never occur.
        co_await global.tell(RequestAppExit{false});
        co_await global.tell(RequestAppExit{false});
      },
      "two quits");
  settle();
  // One question and one exit for two requests: the second is dropped, not kept for a later round.
  EXPECT_EQ(document->confirm_restart_flags.size(), 1u);
  EXPECT_EQ(services->exits.size(), 1u);
}

// The parameter is the delivery error that the closed document gives when its turn comes. Both
// errors mean that the actor is gone, so both must lead to the same result.
class StoppedDuringHandshake : public GlobalStateFixture, public ::testing::WithParamInterface<ActorError> {};

// The second document closes while the first one's warning is on screen; when
// its turn comes it cannot answer. It holds nothing back: the exit goes on.
TEST_P(StoppedDuringHandshake, CountsAsConsent) {
  auto first = open_show("a.shw");
  auto second = open_show("b.shw");
  // With this channel filled in, the first document's confirmation waits for a value, so tell
  // comes back while the handshake is still open.
  first->answer_from_user.emplace(1);
  tell(RequestAppExit{false});
  // Makes sure the handshake really is waiting on the first document; otherwise the close below
  // would not fall between the two questions.
  ASSERT_EQ(first->confirm_restart_flags.size(), 1u);

  ask(FinalizeCloseDocumentInstance{2});
  EXPECT_EQ(second->stops, 1);
  // Set only after the close has gone through. An unreachable document cannot be shut down and
  // would stay registered, which is a different case, tested at the end of these tests.
  second->unreachable = GetParam();
  bool agree = true;
  first->answer_from_user->try_send(agree);
  settle();

  // The second document is still asked although it was closed in the meantime, so the handshake
  // works through the documents it found at the start and does not look at the registry again.
  EXPECT_EQ(second->confirm_restart_flags.size(), 1u);
  EXPECT_TRUE(services->reports.empty());
  EXPECT_EQ(services->exits, std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(DeliveryFailures, StoppedDuringHandshake,
                         ::testing::Values(ActorError::NotRunning, ActorError::Stopped));

TEST_F(GlobalStateFixture, ADocumentThatCannotAnswerForAnotherReasonAbortsWithAReport) {
  auto document = open_show("a.shw");
  // A timeout does not show that the document is gone, so unlike NotRunning and Stopped it cannot
  // count as consent. The exit is given up and the error text is added to the report.
  document->unreachable = ActorError::Timeout;
  tell(RequestAppExit{false});
  EXPECT_EQ(services->reports, std::vector<std::string>{"Unable to confirm application exit: timeout"});
  EXPECT_TRUE(services->exits.empty());
  EXPECT_FALSE(exit_in_progress());
}

TEST_F(GlobalStateFixture, AnExitThatCannotBeCarriedOutLeavesNoFlagOrPermitBehind) {
  // With no document open the handshake succeeds at once, so the failure strikes at the last step,
  // when the granted exit is carried out.
  services->exit_failure = "the desktop refused";
  tell(RequestAppExit{false});
  EXPECT_EQ(services->reports, std::vector<std::string>{"Unable to quit: the desktop refused"});
  // Both must be undone. A flag left behind would block later requests, and a permit left behind
  // would let a later exit pass without any document being asked.
  EXPECT_FALSE(exit_in_progress());
  EXPECT_FALSE(permit.granted());

  services->exit_failure.reset();
  tell(RequestAppExit{false});
  EXPECT_EQ(services->exits, std::vector<int>{0});
}

// --- Recent files -------------------------------------------------------------

std::string read_text(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty string, not an error; a caller that parses the
  // result as JSON then stops with a parse exception.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(GlobalStateFixture, AddingARecentFilePersistsNotifiesEveryWindowAndDocumentNewestFirst) {
  auto document = open_show("a.shw");
  // open_show leaves a real file of this name in the folder, which is why its status below is
  // exists while the path under /nowhere is missing.
  const auto saved = (folder.path() / "a.shw").string();
  const std::string missing = "/nowhere/b.shw";
  tell(AddRecentFile{missing});
  tell(AddRecentFile{saved});

  const auto stored = nlohmann::ordered_json::parse(read_text(folder.path() / "orvelle-settings.json"));
  // The file holds the oldest entry first, the reverse of what is handed out. The missing path was
  // added first, so it stands at index 0 here and last in the expected list below.
  EXPECT_EQ(stored.at("recent_files"), nlohmann::ordered_json::array({missing, saved}));

  const RecentFiles expected{{saved, RecentFileStatus::exists}, {missing, RecentFileStatus::missing}};
  ASSERT_FALSE(document->recent_received.empty());
  EXPECT_EQ(document->recent_received.back(), expected);
  const auto changes = services->payloads_of("RecentFilesChange");
  // Two additions give exactly two events, so open_show does not broadcast a change of its own.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes.back(), to_json(expected));
  EXPECT_EQ(ask(GetRecentFilePaths{}).value(), expected);
}

TEST_F(GlobalStateFixture, EveryGlobalWindowsMenuTakesNewRecentFilesButNoDocumentWindows) {
  // Each window carries its own bar, focused or not; documents refresh their own.
  services->open_windows = {"Welcome", "Document:1-Pdf", "Documentation"};
  // "Documentation" begins with the same letters as a document label but has no number after a
  // colon. A test for the prefix "Document" alone would wrongly leave it out.
  tell(AddRecentFile{"/x.shw"});
  EXPECT_EQ(services->menus_installed, (std::vector<std::string>{"Welcome", "Documentation"}));

  services->open_windows = {"Document:1-Pdf"};
  tell(AddRecentFile{"/y.shw"});
  // Still the 2 from the first addition: with only a document window open, nothing more is
  // installed.
  EXPECT_EQ(services->menus_installed.size(), 2u);
}

TEST_F(GlobalStateFixture, RemovingAnAbsentPathStillPersistsAndNotifies) {
  tell(RemoveRecentFile{"/not/listed.shw"});
  EXPECT_EQ(services->payloads_of("RecentFilesChange").size(), 1u);
  const auto stored = nlohmann::ordered_json::parse(read_text(folder.path() / "orvelle-settings.json"));
  // The key is written even when the list is empty, as an empty array and not left out.
  EXPECT_EQ(stored.at("recent_files"), nlohmann::ordered_json::array());
}

TEST_F(GlobalStateFixture, LoadingKeepsTheStringsOfTheStoredArrayAndWritesNothing) {
  std::ofstream(folder.path() / "orvelle-settings.json") << R"({"recent_files": ["/a.shw", 1, null, "/b.shw"]})";
  ask(LoadRecentFiles{});
  const auto listed = ask(GetRecentFilePaths{}).value();
  ASSERT_EQ(listed.size(), 2u);
  // Stored order is oldest first, so after dropping 1 and null the last string comes out in front.
  EXPECT_EQ(listed[0].path, "/b.shw");
  EXPECT_EQ(listed[1].path, "/a.shw");
  // Compared byte for byte: if loading saved the filtered list, the entries 1 and null would be
  // lost from the file merely by reading it.
  EXPECT_EQ(read_text(folder.path() / "orvelle-settings.json"), R"({"recent_files": ["/a.shw", 1, null, "/b.shw"]})");
}

// A stored list of any length is kept whole; what leaves the actor is the
// newest that are shown.
TEST_F(GlobalStateFixture, AHugeStoredListIsKeptWholeAndOnlyItsNewestAreHandedRound) {
  constexpr std::size_t kStored = 100000;
  auto stored = nlohmann::ordered_json::array();
  // The number in each name is also its age: 0 is the oldest entry and kStored - 1 the newest.
  for (std::size_t i = 0; i < kStored; ++i) stored.push_back("/shows/" + std::to_string(i) + ".shw");
  std::ofstream(folder.path() / "orvelle-settings.json") << nlohmann::ordered_json{{"recent_files", stored}}.dump();
  // Opened before the load so that the document is there to receive the broadcast.
  auto document = open_show("a.shw");
  ask(LoadRecentFiles{});

  RecentFiles newest;
  for (std::size_t i = 0; i < menus::kRecentFilesShown; ++i) {
    // Counts down from the end of the stored list: i = 0 gives 99999, i = 1 gives 99998. None of
    // these files exists, so every status is missing.
    newest.push_back({"/shows/" + std::to_string(kStored - 1 - i) + ".shw", RecentFileStatus::missing});
  }
  // The same shortened list has to come out on all three ways: the answer to a question, the event
  // for windows and the message to documents.
  EXPECT_EQ(ask(GetRecentFilePaths{}).value(), newest);
  EXPECT_EQ(services->payloads_of("RecentFilesChange").back(), to_json(newest));
  ASSERT_FALSE(document->recent_received.empty());
  EXPECT_EQ(document->recent_received.back(), newest);

  // An addition still drops only the single oldest entry of the stored list.
  tell(AddRecentFile{"/shows/new.shw"});
  const auto written = nlohmann::ordered_json::parse(read_text(folder.path() / "orvelle-settings.json"));
  // One entry came in and "/shows/0.shw" went out, so the size is unchanged. Writing back only the
  // shown part would make it shrink to kRecentFilesShown.
  ASSERT_EQ(written.at("recent_files").size(), kStored);
  EXPECT_EQ(written.at("recent_files").front(), "/shows/1.shw");
  EXPECT_EQ(written.at("recent_files").back(), "/shows/new.shw");
  const auto listed = ask(GetRecentFilePaths{}).value();
  ASSERT_EQ(listed.size(), menus::kRecentFilesShown);
  EXPECT_EQ(listed.front().path, "/shows/new.shw");
  // The new file takes one of the shown places, so the list reaches one entry less far back. With
  // 5 places, for example, it would be new, 99999, 99998, 99997 and 99996, and 99996 is 100000 - 5
  // + 1.
  EXPECT_EQ(listed.back().path, "/shows/" + std::to_string(kStored - menus::kRecentFilesShown + 1) + ".shw");
}

TEST_F(GlobalStateFixture, AnUnreadableSettingsFileLeavesTheListEmptyAndSilent) {
  std::ofstream(folder.path() / "orvelle-settings.json") << "{broken";
  ask(LoadRecentFiles{});
  EXPECT_TRUE(ask(GetRecentFilePaths{}).value().empty());
  // A failed load announces nothing, so windows are not told of an empty list that was never read.
  EXPECT_TRUE(services->events.empty());
  tell(AddRecentFile{"/a.shw"});  // still changed in memory and broadcast
  EXPECT_EQ(ask(GetRecentFilePaths{}).value().size(), 1u);
  // The save that follows the addition must not replace the damaged file, whose content could
  // still be repaired by hand.
  EXPECT_EQ(read_text(folder.path() / "orvelle-settings.json"), "{broken");
}

// --- Menus ----------------------------------------------------------------------

TEST_F(GlobalStateFixture, WindowMenusFollowTheLabel) {
  auto document = open_show("a.shw");
  struct Case {
    std::string label;
    std::optional<std::string> error;
  };
  // Number 1 is open, so its label is passed to that document; number 7 is not, which is an error.
  // "Update" gets a menu installed through the services. "MobileMain" succeeds without any menu,
  // as the two lists checked after the loop show.
  const std::vector<Case> cases = {
      {"Document:1-Widgets", std::nullopt},
      {"Document:7-Pdf", "No document instance found for window: Document:7-Pdf"},
      {"Update", std::nullopt},
      {"MobileMain", std::nullopt},
  };
  for (const auto& c : cases) {
    // Two layers come back: value() unwraps the delivery of the message, and the inner result is
    // the actor's own answer, either success or an error text.
    auto answer = ask(SetWindowMenu{c.label}).value();
    if (c.error) {
      ASSERT_FALSE(answer.has_value()) << c.label;
      EXPECT_EQ(answer.error(), *c.error);
    } else {
      EXPECT_TRUE(answer.has_value()) << c.label;
    }
  }
  EXPECT_EQ(document->menus, std::vector<std::string>{"Document:1-Widgets"});
  EXPECT_EQ(services->menus_installed, std::vector<std::string>{"Update"});

  auto unparsable = ask(SetWindowMenu{"Nonsense"}).value();
  ASSERT_FALSE(unparsable.has_value());
  // Only the fixed start is compared, since the rest is the parser's own wording.
  EXPECT_TRUE(unparsable.error().starts_with("Failed to parse window label: ")) << unparsable.error();

  services->menu_failure = "no display";
  auto failed = ask(SetWindowMenu{"Acknowledgements"}).value();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "Failed to create acknowledgements menu: no display");

  // Here the document is still registered but does not take the message, so the error differs from
  // the one for an unknown number.
  document->unreachable = ActorError::NotRunning;
  auto unreachable = ask(SetWindowMenu{"Document:1-Pdf"}).value();
  ASSERT_FALSE(unreachable.has_value());
  EXPECT_EQ(unreachable.error(), "Failed to set document menu: actor not running");
}

// --- The registry and opening files --------------------------------------------

TEST_F(GlobalStateFixture, NumbersAreTheSmallestFreeOnes) {
  open_show("a.shw");
  open_show("b.shw");
  open_show("c.shw");
  // Closing the middle one of 1, 2 and 3 leaves a gap. The next document must get 2; counting on
  // from the highest number would give 4.
  ask(FinalizeCloseDocumentInstance{2});
  EXPECT_EQ(ask(GetAllDocumentInstanceIds{}).value(), (std::vector<std::int32_t>{1, 3}));
  open_show("d.shw");
  EXPECT_EQ(ask(GetAllDocumentInstanceIds{}).value(), (std::vector<std::int32_t>{1, 2, 3}));

  auto closed = ask(GetDocumentInstanceActor{7}).value();
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error(), "No document instance found for ID 7");
}

TEST_F(GlobalStateFixture, OpeningAnOpenFileBringsItForwardInsteadOfOpeningItAgain) {
  open_show("a.shw");
  // The extra "." makes the path differ as text while it names the same file, so comparing the
  // plain strings would miss the match and open the show twice.
  const auto again = folder.path() / "." / "a.shw";
  auto answer = ask(InitializeDocumentInstanceActor{"Welcome", again}).value();
  // No new instance is handed back; the window of the open document is shown instead, and the
  // factory has still opened only the first request.
  EXPECT_FALSE(answer.has_value());
  EXPECT_EQ(services->shown_windows, std::vector<std::string>{"Document:1-Pdf"});
  EXPECT_EQ(factory->opened.size(), 1u);
}

TEST_F(GlobalStateFixture, TheExtensionDecidesWhatAFileBecomes) {
  struct Case {
    FileReference file;
    std::optional<Dialog> dialog;
    bool pdf_import;
  };
  const std::string window_error = "Failed to create document window: ";
  // "Pdf" in mixed case shows that letter case does not matter. The last entry ends in shw and is
  // refused all the same, because it is still a URL naming a server and not a local path.
  const std::vector<Case> cases = {
      {std::filesystem::path("/s/script.Pdf"), std::nullopt, true},
      {std::filesystem::path("/s/notes.txt"),
       Dialog{"Window Creation Error",
              window_error + "Invalid file path extension. Only 'pdf' and 'shw' are supported."},
       false},
      {std::filesystem::path("/s/noextension"),
       Dialog{"Window Creation Error",
              window_error + "Invalid file path extension. Only 'pdf' and 'shw' are supported."},
       false},
      {FileUrl{"file://server/s/show.shw"},
       Dialog{"Window Creation Error", window_error + "Url was given instead of a file path: file://server/s/show.shw"},
       false},
  };
  for (const auto& c : cases) {
    // The fakes collect across the whole loop, so each case has to start from empty lists.
    services->messages.clear();
    services->pdf_imports.clear();
    auto answer = ask(InitializeDocumentInstanceActor{"Welcome", c.file}).value();
    // None of the cases yields a document, not even the PDF, which goes to the import instead.
    EXPECT_FALSE(answer.has_value());
    if (c.dialog) {
      EXPECT_EQ(services->messages, std::vector<Dialog>{*c.dialog});
    } else {
      EXPECT_TRUE(services->messages.empty());
    }
    EXPECT_EQ(services->pdf_imports.size(), c.pdf_import ? 1u : 0u);
    // The import dialog takes a handed-over PDF's path once.
    if (c.pdf_import) {
      EXPECT_EQ(pdf_import::take_pending_pdf_import(), std::get<std::filesystem::path>(c.file).string());
    }
    // For the PDF this is the second take, which must find nothing; for the other files it is the
    // first and shows that no path was left waiting.
    EXPECT_EQ(pdf_import::take_pending_pdf_import(), std::nullopt);
  }
  EXPECT_TRUE(factory->opened.empty());
}

TEST_F(GlobalStateFixture, AShowFileOpensRegistersRestoresAndTellsAboutAnOlderSchema) {
  // The fake factory looks up its special behaviour by file name, so these entries affect only the
  // files with exactly these names.
  factory->older["old.shw"] = true;
  factory->failures["broken.shw"] = DocumentInitError{"File Parse Error", "This file appears to be corrupted."};
  // The extension in capitals must be accepted like the small one.
  auto opened = ask(InitializeDocumentInstanceActor{"Welcome", std::filesystem::path("/s/SHOW.SHW")}).value();
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->document_id, 1);
  EXPECT_EQ(factory->built.back()->osc_restores, 1);
  EXPECT_EQ(factory->reopened, std::vector<std::int32_t>{1});
  EXPECT_TRUE(services->messages.empty());

  ask(InitializeDocumentInstanceActor{"Welcome", std::filesystem::path("/s/old.shw")});
  const std::vector<Dialog> migration{{"File Migration", "This file was created with an older version of Orvelle. "
                                                        "It will be updated to the current format when you save."}};
  // The message only informs: the older file opens all the same and takes number 2, as the last
  // check shows.
  EXPECT_EQ(services->messages, migration);

  services->messages.clear();
  auto failed = ask(InitializeDocumentInstanceActor{"Welcome", std::filesystem::path("/s/broken.shw")}).value();
  EXPECT_FALSE(failed.has_value());
  // The title and text come unchanged from the factory's error, without the "Failed to create
  // document window" prefix used for a wrong extension.
  const std::vector<Dialog> parse_error{{"File Parse Error", "This file appears to be corrupted."}};
  EXPECT_EQ(services->messages, parse_error);
  // The failed opening leaves no number behind.
  EXPECT_EQ(ask(GetAllDocumentInstanceIds{}).value(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(GlobalStateFixture, ADocumentThatCannotBeShutDownStaysRegisteredWithAReport) {
  auto document = open_show("a.shw");
  // The same error counts as consent during an exit, but here it means that the shutdown was not
  // confirmed, so the document keeps its place in the registry and the failure is reported.
  document->unreachable = ActorError::Stopped;
  ask(FinalizeCloseDocumentInstance{1});
  EXPECT_EQ(services->reports, std::vector<std::string>{"Failed to terminate document actor: actor stopped"});
  EXPECT_EQ(ask(GetAllDocumentInstanceIds{}).value(), std::vector<std::int32_t>{1});
}

}  // namespace
}  // namespace global_state::testing
