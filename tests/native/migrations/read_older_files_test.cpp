// Show files of every schema through the show-file reader: older files are
// lifted to the current schema, every file has its references repaired, and
// a repair is logged once.
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "file_struct/migrations/reference_repair.hpp"
#include "file_struct/migrations/upgrade/steps.hpp"
#include "file_struct/migrations/upgrade/upgrade_chain.hpp"
#include "file_struct/migrations/uuid_v7.hpp"
#include "logging/log.hpp"
#include "migration_test_support.hpp"
#include "shw_file/read_shw_file.hpp"
#include "upgraded_fixtures.hpp"

namespace file_struct {
namespace {

// base_sink holds its mutex around sink_it_, so records from several threads are appended one at a
// time. The tests read the list directly, without that lock, after the read has returned.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::pair<spdlog::level::level_enum, std::string>> records;

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    // The payload is only a view into the logger's buffer, so the text is copied before the call
    // ends.
    records.emplace_back(message.level, std::string(message.payload.data(), message.payload.size()));
  }
  void flush_() override {}
};

// Captures the log records made while it lives.
struct CapturedLog {
  // Made before the constructor body registers it. The destructor unregisters it even when an
  // ASSERT_ leaves the test early, so later tests do not log into it.
  std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
  CapturedLog() { logging::add_sink(sink); }
  ~CapturedLog() { logging::remove_sink(sink); }
};

std::filesystem::path older_fixture(const std::string& name) {
  return std::filesystem::path(ORVELLE_SOURCE_DIR) / "tests/fixtures/older" / (name + ".shw");
}

// Takes the part before the first dot, or the whole name if there is none, in upper case:
// v0_12_4.example gives V0_12_4. That part must name a known schema version, as the result is
// dereferenced without a check.
FileSchemaVersion version_named_by(const std::string& fixture) {
  std::string name = fixture.substr(0, fixture.find('.'));
  std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  return *file_schema_version_from_str(name);
}

// The parameter is a fixture's name without the .shw ending.
class OlderFileRead : public testing::TestWithParam<std::string> {};

// The counting source must be in place before the read: golden files can hold newly made ids only
// if each run makes the same ones. The reported version stays that of the file, although the show
// itself has been lifted to the current schema.
TEST_P(OlderFileRead, GivesTheGoldenCurrentShowAndTheFilesVersion) {
  id_migration::ScopedUuidSource ids(id_migration::counting_uuid_source());
  auto file = shw_file::read_shw_file(older_fixture(GetParam()));
  ASSERT_TRUE(file) << file.error().text();
  EXPECT_EQ(file->schema_version, version_named_by(GetParam()));
  const std::string difference = test_support::compare_with_golden(GetParam(), test_support::upgraded_form(*file));
  EXPECT_TRUE(difference.empty()) << difference;
}

INSTANTIATE_TEST_SUITE_P(Files, OlderFileRead, testing::ValuesIn(test_support::older_fixture_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so dots are replaced. Two fixtures that differ only in a dot
                           // and an underscore would clash.
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// The path is made from the running test's name, so it must be created inside a test, and a second
// one in the same test would overwrite the first.
struct TempShowFile {
  std::filesystem::path path;
  explicit TempShowFile(const std::string& bytes)
      : path(std::filesystem::temp_directory_path() /
             ("orvelle-migrations-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".shw")) {
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // the test reads the file.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~TempShowFile() { std::filesystem::remove(path); }
};

// Puts the container together as text, so a show with broken references reaches the reader just as
// the test made it.
std::string current_file_with(const ShowFile& show) {
  return R"({"showFile":)" + json_io::write_text(show) +
         R"(,"pdf":"","appVersion":"0.13.0","schemaVersion":"V0_13_0"})";
}

// Removing the last timer leaves references to it dangling in a show that was clean otherwise.
TEST(ReadShwFileRepair, ACurrentFileWithADanglingReferenceIsRepairedAndLoggedOnce) {
  ShowFile show = test_support::clean_show();
  show.settings.timers.pop_back();
  const TempShowFile file(current_file_with(show));
  CapturedLog log;
  auto read = shw_file::read_shw_file(file.path);
  ASSERT_TRUE(read) << read.error().text();
  int warnings = 0;
  for (const auto& [level, text] : log.sink->records) {
    // Records below warning level are let through; exactly one at or above it must remain, with
    // this text.
    if (level < spdlog::level::warn) continue;
    ++warnings;
    EXPECT_EQ(text, "Repaired show file references while reading " + file.path.string() +
                        ": Referential integrity issues were found and have been repaired.");
  }
  EXPECT_EQ(warnings, 1);
  // The expected show comes from repairing the same show in memory, so the reader must give the
  // same result as a direct call.
  ShowFile expected = show;
  sanitize_references(expected);
  EXPECT_SAME_SHOW(read->show_file, expected);
}

// Not even an informational record is allowed here, unlike in the test above.
TEST(ReadShwFileRepair, ACleanFileLogsNothing) {
  const TempShowFile file(current_file_with(test_support::clean_show()));
  CapturedLog log;
  auto read = shw_file::read_shw_file(file.path);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_TRUE(log.sink->records.empty());
  EXPECT_SAME_SHOW(read->show_file, test_support::clean_show());
}

TEST(ReadShwFileRepair, AnOlderFileTheLastStepCannotReadIsRefusedNotFatal) {
  // The 0.12.4 reader never yields such a show from a file; an in-memory one
  // stands in for an invariant that breaks.
  v0_12_4::ShowFile show;
  show.cues.push_back(v0_12_0::CueState{});
  // JSON has no number for infinity, so the migrated form cannot be read back as a show.
  show.cues[0].cue_position.x = INFINITY;
  auto step = migrations::v0_12_4_to_v0_13_0::migrate_v0_12_4_to_v0_13_0(show);
  ASSERT_FALSE(step);
  // rfind with position 0 tries only the start of the text, so this checks the prefix and leaves
  // the rest of the message open.
  EXPECT_EQ(step.error().rfind("migrated show file deserializes: ", 0), 0u) << step.error();
  // The show is moved only now, after the single step has used it. The whole chain must report the
  // same failure as an error too, without throwing.
  older::AnyEncodedShwFile container{v0_12_4::EncodedShwFile{std::move(show), "", {}, "0.12.4", {}}};
  auto lifted = migrations::lift_to_current(std::move(container));
  EXPECT_FALSE(lifted);
}

// The cue has a text for an id and lacks its other fields. The user gets the general parse
// message, without the detail of what failed.
TEST(ReadShwFileRepair, OlderFileWithBrokenRecordsGivesTheParseText) {
  const TempShowFile file(
      R"({"showFile":{"cues":[{"id":"one"}],"settings":{}},"pdf":"","appVersion":"0.12.4","schemaVersion":"V0_12_4"})");
  auto read = shw_file::read_shw_file(file.path);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(),
            "Error parsing the file contents. Please check the file for corruption or incompatibilities");
}

// Many users and many categories: the visibility maps would hold one entry
// per pair. Text of `count` entries made by `entry` (given the index).
template <class Entry>
std::string joined(size_t count, Entry&& entry) {
  std::string out;
  // The comma goes before each entry but the first, so a count of 0 gives an empty text and 1
  // gives no comma.
  for (size_t index = 0; index < count; ++index) out += (index ? "," : "") + entry(index);
  return out;
}

// 1000 users times 1001 categories would make 1,001,000 visibility entries. An older file must be
// lifted to be used at all, so the whole read fails, with both counts in the detail.
TEST(ReadShwFileLimits, AnOlderFileWithTooManyUsersTimesCategoriesIsRefused) {
  const std::string categories = joined(
      1001, [](size_t i) { return R"({"id":)" + std::to_string(i) + R"(,"fullName":"","shortHand":"","color":""})"; });
  const std::string users = joined(1000, [](size_t i) {
    return R"("u)" + std::to_string(i) +
           R"(":{"currentWindow":"pdf","zoomLevel":1,"tableViewOptions":{"zoomLevel":1},"performanceLayout":{"widgets":[]}})";
  });
  const TempShowFile file(
      R"({"showFile":{"cues":[],"cueCategories":[)" + categories + R"(],"userSettingsByUsername":{)" + users +
      R"(},"settings":{"cueScale":1,"cueDestinationScale":1,"independantNumbersForCueCategories":false,)"
      R"("performanceCueFollowMode":"pageByPage","networkDestinations":[],"timers":[]}},)"
      R"("pdf":"","appVersion":"0.11.0","schemaVersion":"V0_11_0"})");
  auto read = shw_file::read_shw_file(file.path);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, shw_file::ReadShwFileError::Kind::Parse);
  EXPECT_NE(read.error().detail.find("1000 users and 1001 cue categories"), std::string::npos) << read.error().detail;
}

// The same counts as above, but this show is already in the current schema and usable without
// repair. The read therefore succeeds, returns the show unchanged and logs a single error.
TEST(ReadShwFileLimits, ACurrentShowTooLargeToRepairIsKeptAsItIs) {
  ShowFile show;
  show.cue_categories.clear();
  for (uint32_t i = 0; i < 1001; ++i) {
    Uuid uuid;
    // 1001 ids do not fit in one byte, so the index is spread over two: 1000 is 0x03E8 and gives
    // 0x03 and 0xE8. This keeps the category ids distinct.
    uuid.bytes[12] = static_cast<uint8_t>(i >> 8);
    uuid.bytes[13] = static_cast<uint8_t>(i);
    show.cue_categories.push_back(CueCategory{CueCategoryId{uuid}, "", "", "", {}, {}});
  }
  show.user_settings_by_username.clear();
  // operator[] alone adds a user with default settings; no visibility entries are filled in for
  // the categories above.
  for (int i = 0; i < 1000; ++i) show.user_settings_by_username["u" + std::to_string(i)];
  const TempShowFile file(current_file_with(show));
  CapturedLog log;
  auto read = shw_file::read_shw_file(file.path);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->show_file, show);
  // Stops the test unless there is exactly one record, which also makes the indexing below valid.
  ASSERT_EQ(log.sink->records.size(), 1u);
  EXPECT_EQ(log.sink->records[0].first, spdlog::level::err);
  EXPECT_NE(log.sink->records[0].second.find("1000 users and 1001 cue categories"), std::string::npos);
}

}  // namespace
}  // namespace file_struct
