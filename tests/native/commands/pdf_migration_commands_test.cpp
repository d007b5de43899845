// The cue-migration commands through the dispatcher: the layout-to-layout
// command's answer and failure texts, and the PDF command's failures and
// its progress events, which name the migration's job id.
#include <gtest/gtest.h>

#include "commands/dispatcher.hpp"
#include "fake_desktop.hpp"

namespace commands {
namespace {

// The resolver captures this object, so it must stay in place until the command has answered;
// run() keeps it as a local across the drain.
struct Answers {
  std::vector<CommandReply> replies;
  Resolver resolver() {
    return [this](CommandReply reply) { replies.push_back(std::move(reply)); };
  }
};

CommandReply run(test_support::FakeApp& app, std::string name, Json args) {
  Answers answers;
  CommandRequest request{std::move(name), std::move(args), "Document:1-Pdf"};
  auto resolve = answers.resolver();
  EXPECT_TRUE(dispatch_command(app.handle, request, resolve));
  app.drain();
  EXPECT_EQ(answers.replies.size(), 1u);
  return answers.replies.empty() ? CommandReply{} : answers.replies[0];
}

// One page with one line holding the single word Exeunt on baseline 700. Using it as both the old
// and the new layout means a cue should keep its place.
const char* exeunt_layout =
    R"({"pages":[{"lines":[{"page":1,"words":[{"text":"Exeunt","page":1,"x":72,"y":698,"x2":108,"y2":708,"baselineY":700}]}]}]})";

TEST(MigrateCuePositions, AnswersTheReportAsTextAndNamesWhatItCouldNotRead) {
  test_support::FakeApp app;
  // Initialising from a literal makes a JSON string and does not parse it. The command takes its
  // cues as text, so get<std::string>() below hands over the same characters.
  const Json cues = R"([{"id":"a","cueNumber":"1","cuePosition":{"x":40,"y":703,"page":1}}])";
  auto reply = run(app, "migrate_cue_positions", {{"oldDocJson", exeunt_layout}, {"newDocJson", exeunt_layout},
                                                  {"cuesJson", cues.get<std::string>()}});
  ASSERT_FALSE(reply.failed) << reply.error;
  // The answer is a JSON string holding serialised JSON, so key order and number format count: x
  // goes in as 40 and comes back as 40.0.
  EXPECT_EQ(std::get<Json>(reply.value),
            R"({"cues":[{"id":"a","cueNumber":"1","cuePosition":{"x":40.0,"y":703.0,"page":1},"pagePosition":null,"pagePosition2":null,"fullyMigrated":true}],"totalCues":1,"successfullyMapped":1,"nulledCueNumbers":[]})");

  reply = run(app, "migrate_cue_positions", {{"oldDocJson", "{}"}, {"newDocJson", exeunt_layout}, {"cuesJson", "[]"}});
  ASSERT_TRUE(reply.failed);
  // Column 2 is the closing brace of {}, where the parser learns that pages is absent.
  EXPECT_EQ(reply.error, "Failed to parse original document model: missing field `pages` at line 1 column 2");
}

TEST(MigrateCuePositionsFromPdfs, FailsWithTheExtractorsTextAfterItsFirstProgressEvent) {
  test_support::FakeApp app;
  (void)app.bus.listen("Document:1-Pdf", "PdfMigrationProgress", 7, std::nullopt);
  // PDF data is passed as an array of byte values. The same junk serves for both documents.
  const Json junk = Json::array({110, 111, 112, 101});
  auto reply = run(app, "migrate_cue_positions_from_pdfs",
                   {{"oldPdfData", junk}, {"newPdfData", junk}, {"cuesJson", "[]"}, {"jobId", "page-job"}});
  ASSERT_TRUE(reply.failed);
  EXPECT_EQ(reply.error.rfind("Failed to open PDF: ", 0), 0u) << reply.error;
  // A single event at progress 0.0 shows that the extraction was announced before the PDF failed
  // to open.
  ASSERT_EQ(app.delivered.size(), 1u);
  EXPECT_EQ(app.delivered[0].event, "PdfMigrationProgress");
  EXPECT_EQ(app.delivered[0].payload_json, R"({"stage":"extracting","progress":0.0,"jobId":"page-job"})");

  // The old data is still junk, yet the missing argument is what gets reported, so it is noticed
  // before that PDF is opened.
  reply = run(app, "migrate_cue_positions_from_pdfs", {{"oldPdfData", junk}, {"cuesJson", "[]"}});
  ASSERT_TRUE(reply.failed);
  EXPECT_EQ(reply.error, "Missing replacement PDF data");
}

}  // namespace
}  // namespace commands
