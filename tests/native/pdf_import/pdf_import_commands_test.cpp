// The PDF import commands through the dispatcher, against a recording
// desktop and the real event bus: files into import jobs, the jobs' bytes,
// the scan, the image check, the optimisation with its progress events and
// the cancels.
#include <gtest/gtest.h>

#include "../commands/fake_desktop.hpp"
#include "commands/dispatcher.hpp"
#include "pdf_fixtures.hpp"
#include "pdf_import/import_jobs.hpp"
#include "pdf_import/inspection_jobs.hpp"

namespace commands {
namespace {

using namespace pdf_fixtures;
using test_support::FakeApp;

using test_support::run_command;

// Gives a reference into the reply, so a named reply must outlive it, while a temporary one lasts
// just to the end of its statement. std::get throws when the reply holds another kind of value
// than Json.
const Json& json_of(const CommandReply& reply) { return std::get<Json>(reply.value); }

// A job holding the PDF, as loading a file would make it.
std::string job_of(const Bytes& pdf) { return pdf_import::register_pdf_import(pdf); }

// Cuts as many characters as the prefix has, without comparing them, and reads the rest as a
// number: "pdf-import-12" gives 12. An id with no digits after the prefix makes std::stoull throw.
std::uint64_t job_number(const std::string& id) { return std::stoull(id.substr(std::string("pdf-import-").size())); }

// The same PDF goes in twice, once as a file and once inside a show, and both jobs must end up
// with the same bytes.
TEST(PdfImportCommands, LoadsPdfAndShowFilesWhateverTheCaseOfTheirExtension) {
  FakeApp app;
  Scratch scratch;
  const Bytes pdf = read_file(std::string(ORVELLE_SOURCE_DIR) + "/tests/fixtures/current/tiny.pdf");
  write_file(scratch.file("Hamlet.PDF"), pdf);
  std::filesystem::copy_file(std::string(ORVELLE_SOURCE_DIR) + "/tests/fixtures/current/full.shw",
                             scratch.file("Hamlet.SHW"));

  auto first = run_command(app, "load_pdf_import_file", Json{{"path", scratch.file("Hamlet.PDF").string()}});
  ASSERT_FALSE(first.failed) << first.error;
  const Json& data = json_of(first);
  // The first nine characters are exactly the brace, the key and its colon, so this pins jobId as
  // the first key of the text. Looking it up by name would not notice a changed order.
  EXPECT_EQ(data.dump().substr(0, 9), R"({"jobId":)");
  EXPECT_EQ(data["fileName"], "Hamlet.PDF");
  EXPECT_EQ(data["filePath"], scratch.file("Hamlet.PDF").string());
  EXPECT_EQ(*pdf_import::get_pdf_import(data["jobId"]), pdf);

  auto show = run_command(app, "load_pdf_import_file", Json{{"path", scratch.file("Hamlet.SHW").string()}});
  ASSERT_FALSE(show.failed) << show.error;
  // Job numbers run on through the whole process, so the test compares with the job just made and
  // not with a fixed number. A difference of 1 means that loading the show registered one job and
  // no extra one for the show file itself.
  EXPECT_EQ(job_number(json_of(show)["jobId"]), job_number(data["jobId"]) + 1);
  EXPECT_EQ(json_of(show)["fileName"], "Hamlet.SHW");
  EXPECT_EQ(*pdf_import::get_pdf_import(json_of(show)["jobId"]), pdf) << "the show's own script PDF";
}

// Each refusal must come with its own message and must not use up a job number.
TEST(PdfImportCommands, RefusesWhatItCannotLoadAndRegistersNothing) {
  FakeApp app;
  Scratch scratch;
  write_file(scratch.file("notes.txt"), {1, 2, 3});
  write_file(scratch.file("broken.shw"), {'{', 'x'});
  // An empty PDF is registered just to read the counter. If it gets number 7, the one registered
  // after the four refusals must get 8; a refusal that had registered a job would push it to 9 or
  // more.
  const std::string before = pdf_import::register_pdf_import({});
  struct Case {
    std::string path;
    std::string error_start;
  } cases[] = {
      {scratch.file("notes.txt").string(), "Please choose a PDF or SHW file."},
      {scratch.file("missing.pdf").string(), "Unable to read PDF file: "},
      {scratch.file("broken.shw").string(), "Failed to read SHW file: "},
      {scratch.file("folder.pdf").string(), "Unable to read PDF file: "},
  };
  // A folder whose name ends in .pdf gets past the check of the extension and fails at reading, as
  // the missing file does. It has to exist before the loop runs, though the table above already
  // holds its path.
  std::filesystem::create_directory(scratch.file("folder.pdf"));
  for (const auto& c : cases) {
    auto reply = run_command(app, "load_pdf_import_file", Json{{"path", c.path}});
    ASSERT_TRUE(reply.failed) << c.path;
    // Only the start is compared, since what follows the colon is the detail of the particular
    // failure.
    EXPECT_TRUE(reply.error.starts_with(c.error_start)) << reply.error;
  }
  EXPECT_EQ(job_number(pdf_import::register_pdf_import({})), job_number(before) + 1);
}

// The byte 0xff cannot occur in UTF-8, so this name cannot be passed on as text. The file must
// still load: its name falls back to "PDF", while the path keeps its readable part and shows
// U+FFFD (the bytes ef bf bd) in place of the bad byte.
TEST(PdfImportCommands, ANameThatIsNoTextIsCalledPdf) {
  FakeApp app;
  Scratch scratch;
  const std::string name = "Script\xff.pdf";
  write_file(scratch.file(name), read_file(std::string(ORVELLE_SOURCE_DIR) + "/tests/fixtures/current/tiny.pdf"));
  auto reply = run_command(app, "load_pdf_import_file", Json{{"path", scratch.file(name).string()}});
  ASSERT_FALSE(reply.failed) << reply.error;
  EXPECT_EQ(json_of(reply)["fileName"], "PDF");
  EXPECT_TRUE(json_of(reply)["filePath"].get<std::string>().ends_with("Script\xef\xbf\xbd.pdf"));
}

// Reading does not consume the job, so the second round must give the same bytes as the first.
// Clearing twice succeeds both times, and only a read after that reports the job as gone.
TEST(PdfImportCommands, TheJobsBytesStayUntilCleared) {
  FakeApp app;
  const std::string job = job_of({'%', 'P', 'D', 'F'});
  for (int twice = 0; twice < 2; ++twice) {
    auto bytes = run_command(app, "get_pdf_import_bytes", Json{{"importJobId", job}});
    ASSERT_FALSE(bytes.failed);
    EXPECT_EQ(json_of(bytes).get_binary(), (Bytes{'%', 'P', 'D', 'F'}));
  }
  EXPECT_FALSE(run_command(app, "clear_pdf_import_job", Json{{"importJobId", job}}).failed);
  EXPECT_FALSE(run_command(app, "clear_pdf_import_job", Json{{"importJobId", job}}).failed);
  EXPECT_EQ(run_command(app, "get_pdf_import_bytes", Json{{"importJobId", job}}).error,
            "PDF import job not found or already consumed");
}

// Covers both sources of the PDF, which one wins when both are given, and the errors when there is
// none, the job is unknown or the bytes are no PDF.
TEST(PdfImportCommands, ScansTheJobsPdfOrThePagesBytes) {
  FakeApp app;
  Scratch scratch;
  const Bytes text = text_pdf(scratch, {{"One two three four five"}});
  const Bytes scan = img2pdf(scratch, {scan_jpeg(scratch, {300, 400})});
  const std::string job = job_of(text);

  // Both sources are given and disagree: the job holds five words of text, the bytes a page image
  // without any. An answer of 5 words and not scanned shows that the job wins.
  auto by_job = run_command(app, "scan_pdf_text_content", Json{{"importJobId", job}, {"pdfData", Json::binary(scan)}});
  ASSERT_FALSE(by_job.failed) << by_job.error;
  // Comparing the dumped text pins the order of the keys as well as their values.
  EXPECT_EQ(json_of(by_job).dump(), R"({"pageCount":1,"pagesWithText":1,"totalWords":5,"isScanned":false})");

  auto by_bytes = run_command(app, "scan_pdf_text_content", Json{{"pdfData", Json::binary(scan)}, {"jobId", "scan-1"}});
  ASSERT_FALSE(by_bytes.failed) << by_bytes.error;
  EXPECT_EQ(json_of(by_bytes)["isScanned"], true);

  EXPECT_EQ(run_command(app, "scan_pdf_text_content").error, "Missing PDF data");
  EXPECT_EQ(run_command(app, "scan_pdf_text_content", Json{{"importJobId", "pdf-import-x"}}).error,
            "PDF import job not found: pdf-import-x");
  const std::string junk = "not a pdf";
  auto failed = run_command(app, "scan_pdf_text_content", Json{{"pdfData", Json::binary(Bytes(junk.begin(), junk.end()))}});
  EXPECT_TRUE(failed.error.starts_with("Failed to open PDF: ")) << failed.error;
}

// The cancel arrives first and is kept under the caller's jobId until a scan with the same id
// comes. The scan then answers null and not an error, so a caller must be ready for a null result.
TEST(PdfImportCommands, AScanCancelledBeforeItStartsAnswersNull) {
  FakeApp app;
  Scratch scratch;
  const std::string job = job_of(text_pdf(scratch, {{"One"}, {"Two"}}));
  EXPECT_FALSE(run_command(app, "cancel_pdf_inspection_command", Json{{"jobId", "page-uuid-1"}}).failed);
  auto reply = run_command(app, "scan_pdf_text_content", Json{{"importJobId", job}, {"jobId", "page-uuid-1"}});
  ASSERT_FALSE(reply.failed) << reply.error;
  EXPECT_TRUE(json_of(reply).is_null());
}

// A single page of 4000 x 4000 pixels is enough for the warning. A text PDF, an unknown job and
// bytes that do not open as a PDF are all expected to give null.
TEST(PdfImportCommands, TheImageCheckWarnsOnlyAboutLargeScans) {
  FakeApp app;
  Scratch scratch;
  const std::string scan = job_of(img2pdf(scratch, {scan_jpeg(scratch, {4000, 4000, false, 90, 3})}));
  const std::string text = job_of(text_pdf(scratch, {{"Prologue"}}));
  auto warned = run_command(app, "check_pdf_optimization", Json{{"importJobId", scan}, {"jobId", "check-1"}});
  ASSERT_FALSE(warned.failed) << warned.error;
  EXPECT_EQ(json_of(warned),
            "Orvelle has detected that this PDF contains many large images and is likely a scanned script. It "
            "requires optimization before using. Orvelle recommends PDF exports containing text over scanned scripts "
            "where possible.");
  EXPECT_TRUE(json_of(run_command(app, "check_pdf_optimization", Json{{"importJobId", text}})).is_null());
  EXPECT_TRUE(json_of(run_command(app, "check_pdf_optimization", Json{{"importJobId", "pdf-import-x"}})).is_null());
  const std::string junk = job_of({'%', 'P', 'D', 'F'});
  EXPECT_TRUE(json_of(run_command(app, "check_pdf_optimization", Json{{"importJobId", junk}})).is_null());
}

// The progress payloads the window heard, in order.
std::vector<Json> progress_heard(const FakeApp& app, const std::string& window) {
  // Keeps the order of delivery and leaves out other windows and other events. The list covers
  // everything since the app was made, so a later call in the same test returns the earlier events
  // too.
  std::vector<Json> heard;
  for (const auto& delivery : app.delivered)
    if (delivery.webview == window && delivery.event == "PdfOptimizationProgress")
      heard.push_back(Json::parse(delivery.payload_json));
  return heard;
}

// Follows one run from start to end: the reply is null, the smaller PDF takes the place of the old
// one under the same job id, and the events tell the progress.
TEST(PdfImportCommands, OptimisingReportsToTheCallingWindowAndReplacesTheJobsBytes) {
  FakeApp app;
  Scratch scratch;
  // Both windows listen to the same event. Without the second listener, its empty list at the end
  // would prove nothing about where the events are sent.
  for (const char* window : {"Welcome", "Document:1-Pdf"})
    ASSERT_TRUE(app.bus.listen(window, "PdfOptimizationProgress", 1, std::string(window)));
  // Two large pages with different seeds, hence different noise, give the run two images to work
  // on, which is the 2 in "0/2" below.
  const Bytes input = img2pdf(scratch, {scan_jpeg(scratch, {3000, 3000, false, 92, 5}),
                                        scan_jpeg(scratch, {3000, 3000, false, 92, 6})});
  const std::string job = job_of(input);

  auto reply = run_command(app, "optimize_pdf_for_import", Json{{"importJobId", job}, {"fileName", "Scan.pdf"}});
  ASSERT_FALSE(reply.failed) << reply.error;
  EXPECT_TRUE(json_of(reply).is_null());
  EXPECT_LT(pdf_import::get_pdf_import(job)->size(), input.size() / 2);

  const auto heard = progress_heard(app, "Welcome");
  // Scanning, Optimizing 0/2, two further events and Finished. This must be an ASSERT, because the
  // lines below index up to heard[4].
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_TRUE(heard[0].dump().starts_with(R"({"jobId":"pdf-optimization-)")) << heard[0].dump();
  // The id is made during the run, so it is taken from the first event; the others must carry the
  // same one.
  const std::string id = heard[0]["jobId"];
  // Puts phase and counts into one string, such as "Optimizing 0/2", so that one comparison covers
  // all three.
  auto phase = [](const Json& event) {
    return event["phase"].get<std::string>() + " " + std::to_string(event["completedImages"].get<int>()) + "/" +
           std::to_string(event["totalImages"].get<int>());
  };
  EXPECT_EQ(phase(heard[0]), "Scanning 0/0");
  EXPECT_EQ(phase(heard[1]), "Optimizing 0/2");
  EXPECT_EQ(phase(heard[4]), "Finished 0/0");
  for (const auto& event : heard) {
    EXPECT_EQ(event["jobId"], id);
    EXPECT_EQ(event["fileName"], "Scan.pdf");
    EXPECT_EQ(event["source"], "pdf_import_modal");
  }
  EXPECT_TRUE(progress_heard(app, "Document:1-Pdf").empty());
  // The run is over by now, so its id no longer names anything to cancel and the command answers
  // with an error.
  EXPECT_EQ(run_command(app, "cancel_pdf_optimization_command", Json{{"jobId", id}}).error,
            "PDF optimization is no longer running");
}

// With nothing to shrink, the job must keep its bytes exactly, not a rewritten PDF that merely
// looks the same. The events go straight from Scanning to Finished, with no Optimizing between
// them.
TEST(PdfImportCommands, OptimisingAPdfWithoutLargeImagesKeepsItsBytes) {
  FakeApp app;
  Scratch scratch;
  ASSERT_TRUE(app.bus.listen("Welcome", "PdfOptimizationProgress", 1, std::nullopt));
  const Bytes input = text_pdf(scratch, {{"Prologue"}});
  const std::string job = job_of(input);
  ASSERT_FALSE(run_command(app, "optimize_pdf_for_import", Json{{"importJobId", job}, {"fileName", "a.pdf"}}).failed);
  EXPECT_EQ(*pdf_import::get_pdf_import(job), input);
  const auto heard = progress_heard(app, "Welcome");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0]["phase"], "Scanning");
  EXPECT_EQ(heard[1]["phase"], "Finished");
  EXPECT_EQ(run_command(app, "optimize_pdf_for_import", Json{{"importJobId", "pdf-import-x"}, {"fileName", "a.pdf"}}).error,
            "PDF import job not found: pdf-import-x");
  // The two events of the first run are still in the list, so a count of 2 means that the failed
  // call added none.
  EXPECT_EQ(progress_heard(app, "Welcome").size(), 2u) << "no events for an unknown job";
}

// An unknown job id is refused with the same message that scanning and optimising give.
TEST(PdfImportCommands, ANewShowNeedsAJob) {
  FakeApp app;
  EXPECT_EQ(run_command(app, "new_document_from_pdf", Json{{"importJobId", "pdf-import-x"}}).error,
            "PDF import job not found: pdf-import-x");
}

}  // namespace
}  // namespace commands
