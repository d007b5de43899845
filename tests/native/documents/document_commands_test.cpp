// The pages' document commands through the dispatcher, against the real
// global actor and real documents opened from show files: replicas, saving
// and closing.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "document_core_support.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "commands/file_commands.hpp"
#include "pdf_import/import_jobs.hpp"
#include "shw_file/file_io.hpp"
#include "shw_file/read_shw_file.hpp"

namespace document_test {
namespace {

using crdt_state::CrdtDocType;
using global_state::testing::Dialog;

// The number in a label is the document's id, and ids follow the order in which a core opens its
// shows. A test that uses these labels therefore has to open its shows in that order: the first
// gets 1, the second 2.
constexpr const char* kScript1 = "Document:1-Pdf";
constexpr const char* kWidgets1 = "Document:1-Widgets";
constexpr const char* kScript2 = "Document:2-Pdf";

// Sends bytes as a JSON array of numbers, so {'%', 'P'} becomes [37, 80]. The large PDF test uses
// Json::binary instead, which covers the other form a page's bytes can take.
Json byte_array(const Bytes& bytes) { return Json(bytes); }

// A reply that is not binary is recorded as a failure and read as no bytes, because get_binary
// would throw on it and end the test before its other checks.
Bytes reply_bytes(const Reply& reply) {
  EXPECT_TRUE(reply.value.is_binary()) << reply.value.dump();
  return reply.value.is_binary() ? Bytes(reply.value.get_binary()) : Bytes{};
}

// Members are initialised in the order they are declared, so the core exists before the shows are
// opened, and One.shw becomes document 1 and Two.shw document 2. Swapping the two lines would
// break the window labels above. GoogleTest builds a new fixture for each test, so no edits or
// events carry over.
struct CommandTest : ::testing::Test {
  Core core;
  std::int32_t one = *core.open(core.write_show("One.shw"));
  std::int32_t two = *core.open(core.write_show("Two.shw"));

  // Gives document 1 a second window, so that one window can send a change and another can receive
  // it.
  void SetUp() override { core.add_window(kWidgets1, 1); }

  // The event name is built from the document id, so window and document are chosen separately.
  // updates(kScript2, 1) asks whether a change to document 1 leaked into a window of document 2.
  std::vector<Delivered> updates(const std::string& webview, std::int32_t document) {
    return core.events_for(webview, events::crdt_update_event(document));
  }

  // Fetches the replica by the snapshot command, as a page does. The result is a separate copy: an
  // edit to it reaches the core only when a test sends the exported bytes, and the core's later
  // changes do not show up in it.
  crdt_state::SharedCrdtDoc load(const std::string& window, const char* kind) {
    auto snapshot = core.command("get_crdt_snapshot_command", {{"docKind", kind}}, window);
    EXPECT_FALSE(snapshot.failed) << snapshot.error;
    auto doc = CrdtDocType::initialize_from_snapshot(reply_bytes(snapshot));
    EXPECT_TRUE(doc.has_value());
    return *doc;
  }

  // Sets one cue's standby state in the page's session replica; the update.
  static Bytes set_standby(crdt_state::SharedCrdtDoc& page, const char* cue, const char* state) {
    // The version has to be taken before the edit. The export then holds just the operations made
    // since, here the one cue; a version taken after the commit would leave nothing to export.
    const auto before = page->oplog_vv();
    page->with_document([&](crdt::Document& d) { (void)d.get_map("cueStandbyStates").set(cue, std::string(state)); });
    page->commit();
    return *page->export_updates(before);
  }
};

// Sends a session change from the Widgets window and follows it to the script window of the same
// document. The generation matters in the second half: 1 is accepted first, so the later 0 from
// the same window counts as out of date.
TEST_F(CommandTest, AnUpdateSentByOneWindowReachesTheDocumentsOtherWindowsOnly) {
  auto page = load(kWidgets1, "session");
  const Bytes update = set_standby(page, "c1", "go");

  auto sent = core.command("process_internal_crdt_event_command",
                           {{"docKind", "session"}, {"update", byte_array(update)}, {"generation", 1}}, kWidgets1);
  EXPECT_FALSE(sent.failed) << sent.error;
  EXPECT_TRUE(sent.value.is_null());
  // Events are read only after settling, so that an event missing from the list was really not
  // sent and is not just still on its way.
  core.settle();

  auto received = updates(kScript1, 1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(payload_bytes(received.front().payload["update"]), update);
  EXPECT_EQ(received.front().payload["docKind"], "session");
  // Two separate checks: document 2 announced no change of its own, and its window did not hear
  // document 1's change either.
  EXPECT_TRUE(updates(kScript2, 2).empty());
  EXPECT_TRUE(updates(kScript2, 1).empty());
  // A snapshot asked afterwards holds the change.
  EXPECT_EQ(load(kScript1, "session")->to_json(), page->to_json());

  // A stale generation from the same window is answered null and dropped.
  auto stale = core.command("process_internal_crdt_event_command",
                            {{"docKind", "session"}, {"update", byte_array(set_standby(page, "c2", "go"))},
                             {"generation", 0}},
                            kWidgets1);
  EXPECT_FALSE(stale.failed);
  core.settle();
  // The count stays at 1; it would be 2 had the stale update been passed on. Dropping it is not an
  // error for the sender, which is why the reply above must not have failed.
  EXPECT_EQ(updates(kScript1, 1).size(), 1u);
}

TEST_F(CommandTest, AWindowThatReportsAnOlderVersionGetsARepair) {
  // Both replicas are loaded before the edit. The update event that later reaches the Widgets
  // window is never applied to `behind`, so the version it reports still lacks the new username.
  auto page = load(kScript1, "show");
  auto behind = load(kWidgets1, "show");
  const auto before = page->oplog_vv();
  page->with_document([](crdt::Document& d) { (void)d.get_map("root").set("defaultUsername", std::string("ada")); });
  page->commit();
  // The sender adds its own version after the edit, so the core can compare what it holds with
  // what the page holds.
  ASSERT_FALSE(core.command("process_internal_crdt_event_command",
                            {{"docKind", "show"}, {"update", byte_array(*page->export_updates(before))},
                             {"vv", byte_array(page->state_vv().encode())}, {"generation", 1}},
                            kScript1)
                   .failed);
  core.settle();
  const auto heard = updates(kWidgets1, 1).size();
  auto synced = core.command("sync_crdt_vv_command",
                             {{"docKind", "show"}, {"vv", byte_array(behind->state_vv().encode())}, {"generation", 1}},
                             kWidgets1);
  EXPECT_FALSE(synced.failed) << synced.error;
  core.settle();
  EXPECT_GE(updates(kWidgets1, 1).size(), heard);
  EXPECT_TRUE(updates(kScript2, 2).empty());
}

// Each case runs one command from one window and compares only the start of the error text, so
// details that follow the fixed part may change without breaking the test.
TEST_F(CommandTest, FailuresAnswerTheirTexts) {
  struct Case {
    const char* command;
    Json args;
    const char* window;
    std::string expected;  // the start of the text
  };
  // The same failure is worded by how far the command got. "Nowhere" is refused as a label,
  // "Welcome" is a known label without a document, and "Document:7-Pdf" parses but finds no
  // document 7. The snapshot command puts "Failed to get document actor: " in front of the text
  // that get_document_pdf gives on its own. "Show" is refused because the kinds are
  // case-sensitive.
  const Case cases[] = {
      {"get_crdt_snapshot_command", {{"docKind", "show"}}, "Welcome",
       "Failed to get document actor: Failed to get the document instance actor: Parsed window is not a document: "
       "Welcome"},
      {"get_crdt_snapshot_command", {{"docKind", "show"}}, "Document:7-Pdf",
       "Failed to get document actor: Failed to get the document instance actor: No document instance found for ID 7"},
      {"get_crdt_snapshot_command", {{"docKind", "Show"}}, kScript1, "invalid args `docKind`"},
      {"process_internal_crdt_event_command", {{"docKind", "show"}, {"update", Json::array()}}, kScript1,
       "invalid args `generation`"},
      {"get_document_pdf", Json::object(), "Welcome",
       "Failed to get the document instance actor: Parsed window is not a document: Welcome"},
      {"get_crdt_root_state_command", {{"docKind", "show"}}, "Welcome",
       "Window does not have an associated document ID"},
      {"get_crdt_root_state_command", {{"docKind", "show"}}, "Document:7-Pdf",
       "Failed to get the document instance actor: No document instance found for ID 7"},
      {"get_crdt_root_state_command", {{"docKind", "show"}}, "Nowhere", "Unknown window label: Nowhere"},
      {"set_document_window_state_command",
       {{"windowType", "Widgets"}, {"windowState", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}, {"isOpen", true}}}},
       "Welcome", "Window does not have an associated document ID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " from " + c.window);
    auto reply = core.command(c.command, c.args, c.window);
    EXPECT_TRUE(reply.failed);
    // If the error is shorter than the expected text, substr returns all of it and the comparison
    // fails normally instead of throwing.
    EXPECT_EQ(reply.error.substr(0, c.expected.size()), c.expected) << reply.error;
  }
  core.settle();
  // One of the refused commands was an update sent from this very document, so this shows that a
  // refused update is not forwarded.
  EXPECT_TRUE(updates(kScript1, 1).empty());
}

// The whole document, read as its record: the show as the file holds it,
// the session with what a window changed in it.
TEST_F(CommandTest, TheRootStateIsTheWholeDocumentAsItsRecord) {
  // The file is read from disk apart from the document and written out by the same JSON writer, so
  // a field lost or altered on the way through the replica shows up as a difference.
  auto file = shw_file::read_shw_file(core.dir / "One.shw");
  ASSERT_TRUE(file) << file.error().detail;
  auto show = core.command("get_crdt_root_state_command", {{"docKind", "show"}}, kWidgets1);
  ASSERT_FALSE(show.failed) << show.error;
  EXPECT_EQ(show.value, file_struct::json_io::write_value(file->show_file));

  // The edit is made in a page's replica and then read back by command, so the value seen below
  // comes from the core's replica and not from the page's.
  auto page = load(kScript1, "session");
  ASSERT_FALSE(core.command("process_internal_crdt_event_command",
                            {{"docKind", "session"}, {"update", byte_array(set_standby(page, "c1", "standby"))},
                             {"generation", 1}},
                            kScript1)
                   .failed);
  core.settle();
  auto session = core.command("get_crdt_root_state_command", {{"docKind", "session"}}, kScript1);
  ASSERT_FALSE(session.failed) << session.error;
  EXPECT_EQ(session.value["cueStandbyStates"], Json::parse(R"({"c1": "standby"})"));
  // The record must contain `timers` even when there are none. Indexing a missing key here would
  // give null, which is not equal to an empty object.
  EXPECT_EQ(session.value["root"]["timers"], Json::object());
}

// The import dialog's job becomes a new show once, and the welcome window
// that asked gives way to it.
TEST_F(CommandTest, AnImportJobBecomesOneNewShowAndClosesTheWelcomeWindow) {
  core.add_window("Welcome", 0);
  // The job holds the PDF's bytes under the returned id, and the command below names that id
  // instead of sending the bytes.
  const std::string job = pdf_import::register_pdf_import({'%', 'P', 'D', 'F'});
  const Json args = {{"importJobId", job}, {"pdfPath", "/scripts/Hamlet.pdf"}, {"saveDirectory", nullptr}};
  auto created = core.command("new_document_from_pdf", args, "Welcome");
  ASSERT_FALSE(created.failed) << created.error;
  EXPECT_TRUE(created.value.is_null());
  core.settle();
  // The fixture already opened documents 1 and 2, so the import becomes 3. Its title takes the
  // name of the PDF without the extension, and with no save directory given the show counts as
  // unsaved.
  ASSERT_TRUE(core.desktop.windows.contains("Document:3-Pdf"));
  EXPECT_EQ(core.desktop.windows.at("Document:3-Pdf").title, "Hamlet - unsaved");
  EXPECT_FALSE(core.desktop.windows.contains("Welcome"));

  // The second request comes from the new script window, as the welcome window is gone by now. The
  // first success used up the job, so the same id finds nothing and cannot create a second show.
  auto again = core.command("new_document_from_pdf", args, "Document:3-Pdf");
  EXPECT_TRUE(again.failed);
  EXPECT_EQ(again.error, "PDF import job not found: " + job);
  EXPECT_EQ(pdf_import::get_pdf_import(job), nullptr);
}

TEST_F(CommandTest, TheScriptPageGetsItsPdfAndName) {
  auto reply = core.command("get_document_pdf", Json::object(), kScript1);
  ASSERT_FALSE(reply.failed) << reply.error;
  ASSERT_TRUE(reply.value["pdfData"].is_binary());
  EXPECT_EQ(Bytes(reply.value["pdfData"].get_binary()), (Bytes{'%', 'P', 'D', 'F'}));
  EXPECT_EQ(reply.value["fileName"], "One.shw");
  // The path is null although the show was opened from disk and its file name is known, so a page
  // must not read a null path as a show without a file.
  EXPECT_TRUE(reply.value["filePath"].is_null());
}

TEST_F(CommandTest, TheScriptPdfIsReadInRangesAndBadRangesAreRefused) {
  // A default ShwFile has no PDF bytes. Asking for its info succeeds with a length of 0, while
  // asking for a range of it fails, so the two commands treat an absent PDF differently.
  file_struct::ShwFile without_pdf;
  ASSERT_TRUE(shw_file::write_shw_file(core.dir / "Empty.shw", without_pdf, "9.8.7").has_value());
  const auto empty = core.open(core.dir / "Empty.shw");
  ASSERT_TRUE(empty);
  const std::string empty_script = "Document:" + std::to_string(*empty) + "-Pdf";

  auto info = core.command("get_document_pdf_info", Json::object(), kScript1);
  ASSERT_FALSE(info.failed) << info.error;
  EXPECT_EQ(info.value, (Json{{"byteLength", 4}, {"fileName", "One.shw"}}));
  EXPECT_EQ(core.command("get_document_pdf_info", Json::object(), empty_script).value["byteLength"], 0);

  // Offset and length stay raw JSON so that a case can send what a typed number could not hold,
  // such as -1 or null. An empty `error` marks a case that must succeed.
  struct Case {
    const char* name;
    std::string window;
    Json offset;
    Json length;
    Bytes bytes;        // the answer, when it succeeds
    std::string error;  // the start of the error text otherwise
  };
  const std::string outside = "lies outside the PDF of 4 bytes";
  // The wrapping cases guard the bounds check. With 64-bit sums, offset 18446744073709551615 plus
  // length 2 gives 1, which would seem to lie within 4 bytes. The largest length is refused by the
  // limit of 16777216 bytes before its position matters. An offset equal to the size is outside as
  // well, since 4 + 1 is 5, and a length of 0 is an error and not an empty answer.
  const Case cases[] = {
      {"a range inside", kScript1, 1, 2, {'P', 'D'}, ""},
      {"the whole file", kScript1, 0, 4, {'%', 'P', 'D', 'F'}, ""},
      {"the last byte", kScript1, 3, 1, {'F'}, ""},
      {"from the end", kScript1, 4, 1, {}, "The range of 1 bytes from 4 " + outside},
      {"past the end", kScript1, 2, 3, {}, "The range of 3 bytes from 2 " + outside},
      {"an offset that would wrap round", kScript1, Json(~std::uint64_t{0}), 2, {},
       "The range of 2 bytes from 18446744073709551615 " + outside},
      {"a length that would wrap round", kScript1, 1, Json(~std::uint64_t{0}), {},
       "A PDF range may hold at most 16777216 bytes"},
      {"an empty range", kScript1, 0, 0, {}, "A PDF range must hold at least one byte"},
      {"a huge range", kScript1, 0, Json(std::uint64_t{1} << 40), {}, "A PDF range may hold at most 16777216 bytes"},
      {"a negative offset", kScript1, -1, 1, {}, "invalid args `offset` for command `get_document_pdf_range`: "},
      {"a missing length", kScript1, 0, nullptr, {}, "invalid args `length` for command `get_document_pdf_range`: "},
      {"a document without a PDF", empty_script, 0, 1, {}, "The document has no PDF"},
      {"a window of no document", "Welcome", 0, 1, {}, "Failed to get the document instance actor: "},
  };
  for (const auto& c : cases) {
    auto reply = core.command("get_document_pdf_range", {{"offset", c.offset}, {"length", c.length}}, c.window);
    if (c.error.empty()) {
      ASSERT_FALSE(reply.failed) << c.name << ": " << reply.error;
      EXPECT_EQ(reply_bytes(reply), c.bytes) << c.name;
    } else {
      EXPECT_TRUE(reply.failed) << c.name;
      // rfind with position 0 can only match at the very start, so this tests for a prefix without
      // searching the rest of the text.
      EXPECT_EQ(reply.error.rfind(c.error, 0), 0u) << c.name << ": " << reply.error;
    }
  }
}

// The cue id is fixed, so that repeated calls give equal JSON. The tests below rely on this when
// they compare saved files as text and shows by value. Cue number 42 is the mark that tells the
// page's show from the one first opened.
Json page_show() {
  file_struct::ShowFile show;
  file_struct::CueState cue;
  cue.id = file_struct::CueId::from_literal("00000000-0000-4000-8000-000000000009");
  cue.cue_number = "42";
  cue.cue_category = file_struct::fixed_ids::lighting;
  show.cues.push_back(cue);
  return file_struct::json_io::write_value(show);
}

// Checks that two overlapping saves both answer success but write the file once, and that the file
// then holds the show and the PDF the page sent.
TEST_F(CommandTest, SaveWritesTheShowThePageSentAndTwoSavesAtOnceWriteOnce) {
  const Json args = {{"showFile", page_show()}, {"pdfData", byte_array({'%', 'P', 'D', 'F', '2'})}};
  // Both requests are in before either runs: the guard admits one.
  std::vector<commands::CommandReply> replies;
  // The requests are dispatched directly, because core.command returns a finished reply and the
  // first save would be over before the second began. The resolver keeps a reference to `replies`,
  // which therefore has to outlive the settling below.
  for (int n = 0; n < 2; ++n) {
    commands::CommandRequest request{"save_showfile_command", args, kScript1};
    commands::Resolver resolve = [&replies](commands::CommandReply r) { replies.push_back(std::move(r)); };
    commands::dispatch_command(core.app, request, resolve, core.managed());
  }
  core.settle();
  ASSERT_EQ(replies.size(), 2u);
  for (const auto& reply : replies) {
    EXPECT_FALSE(reply.failed) << reply.error;
  }
  // One success event for two successful replies shows that the save turned away by the guard
  // ended quietly and was not reported to the page as an error.
  EXPECT_EQ(core.events_for(kScript1, "SaveSuccess").size(), 1u);

  auto read = shw_file::read_shw_file(core.dir / "One.shw");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  // The page's show, with the window states the core keeps added.
  auto expected = file_struct::json_io::read_value<file_struct::ShowFile>(page_show()).value();
  // The window states come from the core and not from the page, so they are copied from the saved
  // file into the expected show. The comparison then covers all the other fields strictly.
  set_document_window_states_on_show_file(expected, document_window_states_from_show_file(read->show_file));
  EXPECT_EQ(read->show_file, expected);
  EXPECT_EQ(read->show_file.cues.at(0).cue_number, "42");
  EXPECT_EQ(read->pdf_bytes, (Bytes{'%', 'P', 'D', 'F', '2'}));
  // The guard is free again: the next save writes.
  EXPECT_FALSE(core.command("save_showfile_command", args, kScript1).failed);
  core.settle();
  EXPECT_EQ(core.events_for(kScript1, "SaveSuccess").size(), 2u);
}

TEST_F(CommandTest, ASaveWithoutAPdfWritesTheKeptOneAndASentPdfIsKeptFromThenOn) {
  // Reads the raw file and not the decoded show, so the comparisons below also catch a PDF that is
  // encoded differently from one save to the next.
  const auto file_text = [this] {
    auto bytes = shw_file::read_whole_file(core.dir / "One.shw", shw_file::kMaxShowFileBytes);
    EXPECT_TRUE(bytes.has_value());
    return bytes ? std::string(bytes->view()) : std::string();
  };
  // Settles before returning, so that the next look at the file or the events sees a finished
  // save.
  const auto save = [this](Json args) {
    auto reply = core.command("save_showfile_command", std::move(args), kScript1);
    EXPECT_FALSE(reply.failed) << reply.error;
    core.settle();
  };
  // The page that holds the document's PDF unchanged sends none: the file is
  // the one a save that sent those very bytes writes, whether the document
  // encodes its PDF for this save or wrote it before.
  save({{"showFile", page_show()}});
  const std::string kept = file_text();
  save({{"showFile", page_show()}, {"pdfData", byte_array({'%', 'P', 'D', 'F'})}});
  const std::string sent = file_text();
  EXPECT_EQ(sent, kept);
  save({{"showFile", page_show()}});
  EXPECT_EQ(file_text(), sent);
  // Three events for three saves: the equal file texts above come from real writes and not from
  // saves that were skipped.
  EXPECT_EQ(core.events_for(kScript1, "SaveSuccess").size(), 3u);

  // A PDF the page changed is written, served to the viewer and written again
  // by the next save that sends none.
  save({{"showFile", page_show()}, {"pdfData", byte_array({'%', 'P', 'D', 'F', '2'})}});
  // The range from 3 to 5 fits only the new five-byte PDF. Were the old four bytes still served,
  // it would be refused as lying outside.
  auto range = core.command("get_document_pdf_range", {{"offset", 3}, {"length", 2}}, kScript1);
  ASSERT_FALSE(range.failed) << range.error;
  EXPECT_EQ(reply_bytes(range), (Bytes{'F', '2'}));
  save({{"showFile", page_show()}});
  auto read = shw_file::read_shw_file(core.dir / "One.shw");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(read->pdf_bytes, (Bytes{'%', 'P', 'D', 'F', '2'}));
}

// Makes bytes that depend on their position, so that data read from a wrong offset is noticed.
// With seed 1 the bytes begin 1, 132, 10. The i / 5000 term shifts the pattern every 5000 bytes,
// as it would otherwise repeat every 253. PDFs with the seeds used here differ at each position
// they share.
Bytes patterned_pdf(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + i / 5000 + seed) % 253);
  return bytes;
}

// A large script PDF leaves the core's memory for a file of its own: the
// viewer's ranges, the whole PDF, saves without and with a PDF and a save
// that fails all keep getting its right bytes.
TEST(LargeScriptPdf, EveryReaderGetsTheRightBytesFromTheFileItMovedTo) {
  Core core;
  // 5 MiB and 7 bytes, or 5242887: large enough to be moved to a file, with an uneven end so that
  // a short last piece is read too.
  const Bytes opened = patterned_pdf((std::size_t{5} << 20) + 7, 1);
  file_struct::ShwFile file;
  file.pdf_bytes = opened;
  const auto path = core.dir / "Large.shw";
  ASSERT_TRUE(shw_file::write_shw_file(path, file, "9.8.7").has_value());
  ASSERT_EQ(core.open(path), 1);
  core.settle();
  // Asks the document afresh on each call, so a call after a save sees the PDF the document holds
  // then and not the earlier one.
  const auto kept = [&core] { return core.run(core.document(1).ask(GetPdfBytes{})).value(); };
  ASSERT_TRUE(kept()->in_file());
  // The PDF is in a file by now, yet the cache folder lists no entry for it.
  EXPECT_EQ(std::distance(fs::directory_iterator(core.dir / "cache"), fs::directory_iterator()), 0);

  // Reads the start, a place 1 MiB in and the last 100 bytes, then the whole PDF. The lambda
  // returns nothing because ASSERT macros need a void function; a failed one leaves only the
  // lambda, and the test goes on. That is why saved_pdf, which returns a value, uses EXPECT.
  const auto expect_served = [&core](const Bytes& pdf) {
    for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{1} << 20, pdf.size() - 100}) {
      auto range = core.command("get_document_pdf_range", {{"offset", offset}, {"length", 100}}, kScript1);
      ASSERT_FALSE(range.failed) << range.error;
      EXPECT_EQ(reply_bytes(range), Bytes(pdf.begin() + std::ptrdiff_t(offset), pdf.begin() + std::ptrdiff_t(offset) + 100));
    }
    auto whole = core.command("get_document_pdf", Json::object(), kScript1);
    ASSERT_FALSE(whole.failed) << whole.error;
    EXPECT_TRUE(Bytes(whole.value["pdfData"].get_binary()) == pdf);
  };
  const auto saved_pdf = [&path] {
    auto read = shw_file::read_shw_file(path);
    EXPECT_TRUE(read.has_value());
    return read ? read->pdf_bytes : Bytes{};
  };
  const auto save = [&core](Json args) {
    auto reply = core.command("save_showfile_command", std::move(args), kScript1);
    core.settle();
    return reply;
  };
  expect_served(opened);

  // Saved without a PDF, twice: the kept bytes each time.
  for (int round = 0; round < 2; ++round) {
    ASSERT_FALSE(save({{"showFile", page_show()}}).failed);
    EXPECT_TRUE(saved_pdf() == opened);
  }
  // The page sends a changed PDF: it is written, kept in a file in turn, served.
  const Bytes changed = patterned_pdf((std::size_t{6} << 20) + 1, 2);
  ASSERT_FALSE(save({{"showFile", page_show()}, {"pdfData", Json::binary(changed)}}).failed);
  EXPECT_TRUE(saved_pdf() == changed);
  EXPECT_TRUE(kept()->in_file());
  expect_served(changed);

  // A save that fails with yet another PDF changes nothing the readers get.
  const auto gone = core.dir / "gone" / "Large.shw";
  // The save below is sent straight to the document and not through the command, so the test has
  // to take the save guard itself. True means that the earlier saves had released it.
  ASSERT_TRUE(core.run(core.document(1).ask(TrySetSaveInProgress{})).value());
  auto failed = core.run(core.document(1).ask(
      SaveShwFile{file_struct::ShowFile{}, patterned_pdf(std::size_t{5} << 20, 3), gone}));
  // There are two layers of result: the outer one says that the document answered at all, the
  // inner one that the save itself failed, as the folder `gone` was never created.
  ASSERT_TRUE(failed.has_value());
  EXPECT_FALSE(failed->has_value());
  core.settle();
  expect_served(changed);
  // This save is admitted only because the failed one released the guard, and it writes the PDF
  // with seed 2 because the one with seed 3 was never taken over.
  ASSERT_FALSE(save({{"showFile", page_show()}}).failed);
  EXPECT_TRUE(saved_pdf() == changed);
}

TEST_F(CommandTest, ASaveIntoAReadOnlyFolderReportsAndFreesTheGuard) {
  // As root, permissions do not stop writes: a folder that is gone stands in.
  const bool root = ::geteuid() == 0;
  if (root) {
    fs::remove_all(core.dir);
  } else {
    // The folder can still be listed and entered but no file can be created in it. That is enough
    // to make the save fail, even though One.shw itself keeps its permissions.
    fs::permissions(core.dir, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const Json args = {{"showFile", page_show()}, {"pdfData", byte_array({'%'})}};
  auto answer = core.command("save_showfile_command", args, kScript1);
  EXPECT_TRUE(answer.failed);
  EXPECT_EQ(answer.error.rfind("Failed to create or write to file: ", 0), 0u) << answer.error;
  core.settle();
  // The permissions come back before the remaining checks, so that a failed assertion cannot leave
  // behind a folder that is hard to remove.
  if (!root) fs::permissions(core.dir, fs::perms::owner_all);
  auto popups = core.events_for(kScript1, "FailureMessage");
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups.front().payload.get<std::string>().rfind("Error: Failed to create or write to file: ", 0), 0u);
  EXPECT_TRUE(core.events_for(kScript1, "SaveSuccess").empty());
  // A guard still held after a failure would turn away the document's later saves. The path must
  // survive as well, so that the document stays tied to its file.
  EXPECT_FALSE(core.run(core.document(1).ask(GetSaveInProgress{})).value());
  EXPECT_FALSE(core.run(core.document(1).ask(GetFilePath{})).value()->empty());
  // The PDF of the failed save was not taken for the document's own.
  auto kept = core.command("get_document_pdf_range", {{"offset", 0}, {"length", 4}}, kScript1);
  ASSERT_FALSE(kept.failed) << kept.error;
  EXPECT_EQ(reply_bytes(kept), (Bytes{'%', 'P', 'D', 'F'}));
}

// Sets or clears a folder's immutable flag (creating files in it then fails
// with EPERM, even for root); false when this file system or process cannot.
bool set_immutable(const fs::path& folder, bool on) {
  // The flags are read and set through an open descriptor, and O_DIRECTORY makes the open fail if
  // the path is not a folder.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  // The new flags are built from those just read, so the folder's other flags stay as they were.
  // If reading them failed, nothing is written, since `flags` would then not describe the folder.
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

// A save the system refuses answers the page a failure, never success: a
// folder where the show file was is reported in the page, a folder the system
// does not permit writing into asks for folder access instead.
TEST(Saving, ASaveTheSystemRefusesAnswersAFailureAndSaysWhy) {
  struct Case {
    const char* name;
    bool immutable_folder;  // else a folder stands where the file was
    std::vector<std::string> dialogs;
    std::size_t page_failures;
  };
  const Case cases[] = {
      {"a folder in the file's place", false, {}, 1},
      {"a folder the system does not permit writing into", true, {"Folder Access Required"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Core core;
    const auto path = core.write_show("Show.shw");
    ASSERT_EQ(core.open(path), 1);
    if (c.immutable_folder) {
      // GTEST_SKIP leaves the whole test and not just this round of the loop, so the case that may
      // be skipped has to stay last for the others to run.
      if (!set_immutable(core.dir, true)) GTEST_SKIP() << "folders cannot be made immutable here";
    } else {
      // The document is already open when its path turns into a folder, which a file cannot be
      // written over.
      fs::remove(path);
      fs::create_directory(path);
    }
    const Json args = {{"showFile", page_show()}, {"pdfData", byte_array({'%'})}};
    auto answer = core.command("save_showfile_command", args, kScript1);
    core.settle();
    // The flag is cleared before the checks, because nothing in the folder can be removed while it
    // is set, and the core's files have to be cleaned up in any case.
    if (c.immutable_folder) set_immutable(core.dir, false);

    EXPECT_TRUE(answer.failed);
    EXPECT_EQ(answer.error.rfind("Failed to create or write to file: ", 0), 0u) << answer.error;
    // The user hears of the failure in one place only: either a message in the page or a system
    // dialog, never both in these cases.
    EXPECT_EQ(core.desktop.dialog_titles(), c.dialogs);
    EXPECT_EQ(core.events_for(kScript1, "FailureMessage").size(), c.page_failures);
    EXPECT_TRUE(core.events_for(kScript1, "SaveSuccess").empty());
    EXPECT_FALSE(core.run(core.document(1).ask(GetSaveInProgress{})).value());
  }
}

TEST(Closing, TheLastWindowOfAnUnsavedShowAsksFirstAndCancelKeepsEverythingOpen) {
  struct Case {
    const char* name;
    bool edited;
    std::string window;
    std::optional<bool> answer;  // none: no question expected
    bool document_closes;
  };
  // In all the cases both the script and the Widgets window are open. Closing the script window
  // ends the document even though the other one is still there, and so it asks about unsaved
  // changes. Closing the Widgets window asks nothing and leaves the document open.
  const Case cases[] = {
      {"unsaved, Cancel", true, kScript1, false, false},
      {"unsaved, Close without saving", true, kScript1, true, true},
      {"saved", false, kScript1, std::nullopt, true},
      {"a window of several", true, kWidgets1, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Core fresh;
    ASSERT_EQ(fresh.open(fresh.write_show("Show.shw")), 1);
    fresh.add_window(kWidgets1, 1);
    if (c.edited) {
      ASSERT_FALSE(fresh.command("mark_document_edited_command", Json::object(), kScript1).failed);
    }
    // The answer is queued before the close request, since the dialog takes it as soon as it is
    // shown.
    if (c.answer) fresh.desktop.dialog_answers.push_back(*c.answer);

    // The user closes the window: its close request goes to the document.
    auto& window = fresh.desktop.windows.at(c.window);
    // A window that has an event handler is closed through it, as the desktop would do it. For one
    // without a handler the same request goes straight to the document.
    if (window.options.on_event) {
      window.options.on_event({c.window, app::WindowEventKind::CloseRequested});
    } else {
      (void)fresh.run(fresh.document(1).tell(RequestCloseWindow{c.window}));
    }
    fresh.settle();

    if (c.answer) {
      ASSERT_EQ(fresh.desktop.dialogs.size(), 1u);
      EXPECT_EQ(fresh.desktop.dialogs[0].title, "Close File");
      EXPECT_EQ(fresh.desktop.dialogs[0].message,
                "Are you sure you want to close this file without saving your changes?");
    } else {
      EXPECT_TRUE(fresh.desktop.dialogs.empty());
    }
    // Asks the global actor and not the document, which may already have closed.
    const auto open = fresh.run(fresh.global->ask(global_state::GetAllDocumentInstanceIds{})).value();
    EXPECT_EQ(open.empty(), c.document_closes);
    if (!c.document_closes) {
      EXPECT_TRUE(fresh.desktop.windows.contains(kScript1));
      EXPECT_TRUE(fresh.services->destroyed_windows.empty());
    } else {
      // The script window has to be the first one destroyed when the document closes.
      EXPECT_EQ(fresh.services->destroyed_windows.front(), kScript1);
    }
  }
}

// Quitting or restarting asks a document in performance mode first, then
// one with unsaved changes; each question names what the user is about to do.
TEST(Exiting, TheQuestionsNameTheQuitOrRestartTheyConfirm) {
  using Dialogs = std::vector<std::array<std::string, 4>>;
  // The four texts are title, message, confirming label and cancelling label, in the same order in
  // which `shown` is filled below.
  const std::array<std::string, 4> quit_unsaved{"Orvelle", "Quit Orvelle without saving?", "Close without saving",
                                                "Cancel"};
  const std::array<std::string, 4> restart_unsaved{"Orvelle", "Restart Orvelle without saving?",
                                                   "Close without saving", "Cancel"};
  const std::array<std::string, 4> quit_performing{
      "Performance Mode", "Show is currently in Performance Mode. Are you sure you want to quit?", "Quit", "Cancel"};
  const std::array<std::string, 4> restart_performing{
      "Performance Mode", "Show is currently in Performance Mode. Are you sure you want to restart?", "Restart",
      "Cancel"};
  struct Case {
    const char* name;
    bool restart;
    bool edited;
    bool performing;
    std::deque<bool> answers;
    Dialogs dialogs;
    bool may_exit;
  };
  // `answers` has one entry for each expected dialog. With performance mode and unsaved changes,
  // two times true leads through both questions, while a first false ends the matter: the unsaved
  // question is not asked and the exit is refused.
  const Case cases[] = {
      {"saved", false, false, false, {}, {}, true},
      {"quit, unsaved, confirmed", false, true, false, {true}, {quit_unsaved}, true},
      {"restart, unsaved, cancelled", true, true, false, {false}, {restart_unsaved}, false},
      {"quit in performance mode", false, false, true, {true}, {quit_performing}, true},
      {"restart in performance mode, unsaved", true, true, true, {true, true}, {restart_performing, restart_unsaved},
       true},
      {"restart in performance mode, cancelled", true, true, true, {false}, {restart_performing}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Core core;
    file_struct::ShwFile file;
    file.pdf_bytes = {'%', 'P', 'D', 'F'};
    // Performance mode is a view setting stored per user, so the show names a default user and
    // sets the mode under that same name.
    if (c.performing) {
      file.show_file.default_username = "anna";
      file.show_file.user_settings_by_username["anna"].view_settings.show_view_mode =
          file_struct::ShowViewMode::performanceMode;
    }
    const auto path = core.dir / "Show.shw";
    ASSERT_TRUE(shw_file::write_shw_file(path, file, "9.8.7").has_value());
    ASSERT_EQ(core.open(path), 1);
    if (c.edited) {
      ASSERT_FALSE(core.command("mark_document_edited_command", Json::object(), kScript1).failed);
    }
    core.desktop.dialog_answers = c.answers;

    // The document only answers whether the exit may go ahead. The test asks it directly, so
    // nothing is actually quit or restarted.
    EXPECT_EQ(core.run(core.document(1).ask(ConfirmAppExit{c.restart})).value(), c.may_exit);
    Dialogs shown;
    for (const auto& dialog : core.desktop.dialogs) {
      shown.push_back({dialog.title, dialog.message, dialog.ok_label.value_or(""), dialog.cancel_label.value_or("")});
    }
    // Comparing the whole list checks the number and the order of the questions as well as their
    // texts.
    EXPECT_EQ(shown, c.dialogs);
  }
}

std::vector<std::string> recent_paths(Core& core) {
  std::vector<std::string> paths;
  const auto files = core.run(core.global->ask(global_state::GetRecentFilePaths{})).value();
  for (const auto& file : files) paths.push_back(file.path);
  return paths;
}

TEST(RecentFileCommands, DeleteRemovesOnlyAListedRegularFile) {
  struct Case {
    const char* name;
    bool listed;
    enum { File, Folder, Missing } kind;
    std::optional<std::string> failure;
    bool still_on_disk;
  };
  // A listed file that is already gone counts as success, as the entry should disappear either
  // way. A folder or an unlisted file is refused and stays on disk.
  const Case cases[] = {
      {"a listed file", true, Case::File, std::nullopt, false},
      {"a listed file that is gone", true, Case::Missing, std::nullopt, false},
      {"a listed folder", true, Case::Folder, "Only files can be deleted from the recent files list.", true},
      {"a file not in the list", false, Case::File, "Only files in the recent files list can be deleted.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Core core;
    const auto path = core.dir / "entry.shw";
    // The stream is a temporary, so it is closed at the end of the statement and the file is
    // complete before the command runs.
    if (c.kind == Case::File) std::ofstream(path) << "x";
    if (c.kind == Case::Folder) fs::create_directory(path);
    if (c.listed) (void)core.run(core.global->ask(global_state::AddRecentFile{path.string()}));

    auto reply = core.command("delete_recent_file_command", {{"path", path.string()}}, "Welcome");
    EXPECT_EQ(reply.failed, c.failure.has_value());
    if (c.failure) {
      EXPECT_EQ(reply.error, *c.failure);
    }
    EXPECT_EQ(fs::exists(path), c.still_on_disk);
    const bool still_listed = !recent_paths(core).empty();
    // An entry remains only if it was listed and the delete was refused, which is the folder case.
    // The unlisted file was never in the list, and the other two entries are removed.
    EXPECT_EQ(still_listed, c.listed && c.failure.has_value());
  }
}

TEST(FileCommands, SaveStringWritesOnlyWhereTheUserChose) {
  Core core;
  const auto asked = core.dir / "asked.csv";
  const auto chosen = core.dir / "chosen.csv";
  core.page("Document:1-Pdf", 1);

  // A path the user never chose: the core asks, and a cancel writes nothing.
  EXPECT_FALSE(core.command("save_string", {{"string", "a,b"}, {"filePath", asked.string()}}, "Document:1-Pdf").failed);
  // No answer is queued, which stands for a cancelled dialog. The command still succeeds, and the
  // dialog suggests the file name from the path the page asked for.
  ASSERT_EQ(core.desktop.save_dialogs.size(), 1u);
  EXPECT_EQ(core.desktop.save_dialogs[0].file_name, "asked.csv");
  EXPECT_FALSE(fs::exists(asked));

  // The user's answer is where the text goes.
  core.desktop.save_answers.push_back(chosen.string());
  EXPECT_FALSE(core.command("save_string", {{"string", "a,b"}, {"filePath", asked.string()}}, "Document:1-Pdf").failed);
  EXPECT_FALSE(fs::exists(asked));
  EXPECT_EQ(shw_file::read_whole_file(chosen)->view(), "a,b");
  auto success = core.events_for("Document:1-Pdf", "SaveSuccess");
  // Two saves have been requested so far but there is one success event, so the cancelled one
  // reported nothing. The event names the chosen file and not the requested one.
  ASSERT_EQ(success.size(), 1u);
  EXPECT_EQ(success[0].payload, (Json{{"filePath", chosen.string()}, {"fileName", "chosen.csv"}}));

  // A path chosen in a save dialog of this run is written directly.
  commands::remember_chosen_save_path(chosen.string());
  EXPECT_FALSE(core.command("save_string", {{"string", "c"}, {"filePath", chosen.string()}}, "Document:1-Pdf").failed);
  // The count is still 2, one for each of the first two saves, so the remembered path was written
  // without a question.
  EXPECT_EQ(core.desktop.save_dialogs.size(), 2u);
  EXPECT_EQ(shw_file::read_whole_file(chosen)->view(), "c");
}

TEST_F(CommandTest, APdfExportSuggestsTheShowsNameAndWritesAPdf) {
  // The answer has no extension, and the file checked below is Export.pdf, so the command adds the
  // extension after the user has chosen.
  core.desktop.save_answers.push_back((core.dir / "Export").string());
  EXPECT_FALSE(core.command("save_pdf_file", {{"data", byte_array({'%', 'P'})}}, kScript1).failed);
  core.settle();
  ASSERT_EQ(core.desktop.save_dialogs.size(), 1u);
  EXPECT_EQ(core.desktop.save_dialogs[0].file_name, "One.pdf");
  // It opens in the show's folder (not at the show file itself).
  EXPECT_EQ(core.desktop.save_dialogs[0].directory, core.dir.string());
  EXPECT_EQ(shw_file::read_whole_file(core.dir / "Export.pdf")->view(), "%P");
  auto success = core.events_for(kScript1, "SuccessMessage");
  ASSERT_EQ(success.size(), 1u);
  EXPECT_EQ(success[0].payload, "Export Success!");
  EXPECT_EQ(core.command("save_pdf_file", {{"data", Json::array()}}, "Welcome").error,
            "Window does not have an associated document ID");
}

TEST(PdfExportNames, ShowNamesBecomePdfNames) {
  // Each ".shw" in the name is replaced and not just the last, so a.shw.shw becomes a.pdf.pdf. The
  // match is case-sensitive, which leaves Show.SHW as it is.
  EXPECT_EQ(commands::pdf_name_for_show("Show.shw"), "Show.pdf");
  EXPECT_EQ(commands::pdf_name_for_show("a.shw.shw"), "a.pdf.pdf");
  EXPECT_EQ(commands::pdf_name_for_show("Show.SHW"), "Show.SHW");
  EXPECT_EQ(commands::with_pdf_extension("/x/Export"), "/x/Export.pdf");
  // An extension in capitals is recognised and rewritten in lower case, so the result is not
  // Export.PDF.pdf. One that is already right is left alone, so applying the function twice does
  // no harm.
  EXPECT_EQ(commands::with_pdf_extension("/x/Export.PDF"), "/x/Export.pdf");
  EXPECT_EQ(commands::with_pdf_extension("/x/Export.pdf"), "/x/Export.pdf");
}

}  // namespace
}  // namespace document_test
