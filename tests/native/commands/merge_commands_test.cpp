// The merge dialog's commands through the dispatcher: another show file read
// and lifted to the current schema, and the texts of what cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commands/dispatcher.hpp"
#include "fake_desktop.hpp"

namespace commands {
namespace {

// The source directory comes in as a macro, so the fixtures are found from whatever directory the
// tests run in. File names are appended directly, hence the closing slash.
const std::string kFixtures = std::string(ORVELLE_SOURCE_DIR) + "/tests/fixtures/";

// Runs one command from a document window. Replies are collected in a vector rather than a single
// slot, so a command that resolves twice fails the size check instead of hiding its first answer.
CommandReply run(test_support::FakeApp& app, std::string name, Json args) {
  std::vector<CommandReply> replies;
  CommandRequest request{std::move(name), std::move(args), "Document:1-Pdf"};
  Resolver resolve = [&replies](CommandReply reply) { replies.push_back(std::move(reply)); };
  EXPECT_TRUE(dispatch_command(app.handle, request, resolve));
  app.drain();
  EXPECT_EQ(replies.size(), 1u);
  return replies.empty() ? CommandReply{} : replies[0];
}

std::vector<std::string> category_names(const Json& answer) {
  std::vector<std::string> names;
  // at() throws when a key is absent, so an answer of the wrong shape fails the test instead of
  // yielding an empty list.
  for (const Json& category : answer.at("showFile").at("cueCategories")) names.push_back(category.at("fullName"));
  return names;
}

TEST(ParseShwFileFromPath, AnswersOnlyTheShowLiftedToTheCurrentSchema) {
  test_support::FakeApp app;
  auto reply = run(app, "parse_shw_file_from_path", {{"path", kFixtures + "older/v0_9_5.shw"}});
  ASSERT_FALSE(reply.failed) << reply.error;
  const Json answer = std::get<Json>(reply.value);
  ASSERT_EQ(answer.size(), 1u) << "the PDF and the file's own data stay out";
  EXPECT_EQ(category_names(answer), (std::vector<std::string>{"Lighting", "Sound"}));
  const std::string cue_id = answer["showFile"]["cues"][0]["id"];
  // A UUID in text form is 32 hexadecimal digits and 4 hyphens, 36 characters.
  EXPECT_EQ(cue_id.size(), 36u) << "numeric ids became UUIDs";
}

TEST(ParseShwFileFromPath, ReportsWhatCouldNotBeReadBehindOnePrefix) {
  const auto dir = std::filesystem::temp_directory_path() / "orvelle_merge_commands_test";
  // The folder name is fixed. One left by an earlier run is accepted here, and the streams below
  // truncate old files.
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // command reads it.
  std::ofstream(dir / "not_a_show.shw") << R"({"hello": "world"})";
  // The explicit length 4 is needed because the third byte is zero, where a plain literal would
  // end. The byte 0xFF cannot occur in UTF-8, and the rows below expect that as a read error, not
  // a parse error.
  std::ofstream(dir / "binary.shw", std::ios::binary) << std::string("\xff\xfe\x00\x01", 4);
  const struct {
    std::string path;
    std::string text_start;
  } rows[] = {
      {(dir / "missing.shw").string(), "Failed to read SHW file: IO error: "},
      {(dir / "not_a_show.shw").string(),
       "Failed to read SHW file: Error parsing the file contents. Please check the file for corruption or "
       "incompatibilities"},
      {(dir / "binary.shw").string(), "Failed to read SHW file: IO error: "},
  };
  test_support::FakeApp app;
  for (const auto& row : rows) {
    auto reply = run(app, "parse_shw_file_from_path", {{"path", row.path}});
    ASSERT_TRUE(reply.failed) << row.path;
    // rfind with position 0 matches only at the start. The rest of the text may come from the
    // system, so it is left open.
    EXPECT_EQ(reply.error.rfind(row.text_start, 0), 0u) << reply.error;
  }
  std::filesystem::remove_all(dir);
}

TEST(PrepareMergeShwFile, PicksOneShowFileAndReadsWhatWasChosen) {
  const struct {
    std::optional<std::string> picked;
    std::optional<std::string> error;  // otherwise the show's first category, or null when cancelled
    std::optional<std::string> first_category;
  } rows[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {kFixtures + "current/full.shw", std::nullopt, "Lighting"},
      {"file://" + kFixtures + "older/v0_9_5.shw", std::nullopt, "Lighting"},
      {"https://example.org/show.shw", "Invalid file URL", std::nullopt},
  };
  for (const auto& row : rows) {
    // A new app for each row keeps the count of shown pickers at one.
    test_support::FakeApp app;
    app.desktop.picked_file = row.picked;
    auto reply = run(app, "prepare_merge_shw_file", Json::object());
    ASSERT_EQ(app.desktop.file_dialogs.size(), 1u);
    const auto& dialog = app.desktop.file_dialogs[0];
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].name, "Orvelle Show File");
    EXPECT_EQ(dialog.filters[0].extensions, (std::vector<std::string>{"shw"}));
    if (row.error) {
      ASSERT_TRUE(reply.failed);
      EXPECT_EQ(reply.error, *row.error);
    } else if (!row.first_category) {
      ASSERT_FALSE(reply.failed) << reply.error;
      // Cancelling is a success with a null answer, not a failure.
      EXPECT_TRUE(std::get<Json>(reply.value).is_null());
    } else {
      ASSERT_FALSE(reply.failed) << reply.error;
      EXPECT_EQ(category_names(std::get<Json>(reply.value)).at(0), *row.first_category);
    }
  }
}

}  // namespace
}  // namespace commands
