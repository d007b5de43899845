/*
 * Checks which log files prune_log_dir deletes by age, total size and name. A parameterized test
 * builds each folder from a table, setting size and modification time, then compares both the
 * returned report and the disk with the expected names. One fixed time serves for ageing the files
 * and for the call, which makes the boundary cases exact. Two separate tests cover a missing
 * folder and a directory with a matching name.
 */
#include "logging/prune_logs.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "temp_folder.hpp"

namespace logging {
namespace {

using namespace std::chrono_literals;
using Clock = std::filesystem::file_time_type::clock;
constexpr std::uintmax_t MiB = 1024 * 1024;
constexpr auto kDay = std::chrono::hours(24);

struct LogFile {
  std::string name;
  std::uintmax_t size;
  std::chrono::seconds age;  // negative: modified in the future
};

// The description also becomes the test's name, so descriptions must stay different from each
// other after punctuation is replaced.
struct PruneCase {
  const char* what;
  std::vector<LogFile> files;
  std::set<std::string> deleted;
};

class PruneLogs : public ::testing::TestWithParam<PruneCase> {};

TEST_P(PruneLogs, DeletesExactlyTheExpectedFiles) {
  testing_support::TempFolder folder;
  const auto now = Clock::now();
  for (const auto& file : GetParam().files) {
    const auto path = folder.path() / file.name;
    // The temporary stream closes at the end of this statement, so no later flush can disturb the
    // size or time set below.
    std::ofstream(path).put('x');
    std::filesystem::resize_file(path, file.size);  // sparse: no real disk use
    // The time is set last because resizing the file updates it. Subtracting a negative age gives
    // a time after now.
    std::filesystem::last_write_time(path, now - file.age);
  }

  const auto report = prune_log_dir(folder.path(), "Orvelle", now);

  std::set<std::string> deleted;
  for (const auto& path : report.deleted) deleted.insert(path.filename().string());
  EXPECT_EQ(deleted, GetParam().deleted);
  for (const auto& file : GetParam().files) {
    // The disk is checked for each file as well, so a report that disagrees with what was really
    // removed fails the test.
    EXPECT_EQ(std::filesystem::exists(folder.path() / file.name), !GetParam().deleted.contains(file.name))
        << file.name;
  }
}

const std::chrono::seconds k14Days = std::chrono::duration_cast<std::chrono::seconds>(14 * kDay);

// The age limit is 14 days and the size limit 50 MiB, both inclusive. Age goes first: 40 MiB aged
// plus 20 MiB recent is 60, but once the aged file is gone the remaining 20 fit and nothing more
// is deleted. In the last case four files of 20 MiB make 80; removing the oldest leaves 60, still
// too much, and removing the next leaves 40, so two go. The active file is outside both rules, so
// 40 MiB active plus 30 MiB dated counts as 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, PruneLogs,
    ::testing::Values(
        PruneCase{"the active file is never deleted, however large and old",
                  {{"Orvelle.log", 200 * MiB, 400 * 24h}},
                  {}},
        PruneCase{"exactly 14 days old is kept, a second more is deleted",
                  {{"Orvelle_a.log", 1, k14Days}, {"Orvelle_b.log", 1, k14Days + 1s}},
                  {"Orvelle_b.log"}},
        PruneCase{"over 50 MiB the oldest goes until the rest fit",
                  {{"Orvelle_old.log", 30 * MiB, 2h}, {"Orvelle_new.log", 30 * MiB, 1h}},
                  {"Orvelle_old.log"}},
        PruneCase{"exactly 50 MiB in all is kept",
                  {{"Orvelle_1.log", 25 * MiB, 2h}, {"Orvelle_2.log", 25 * MiB, 1h}},
                  {}},
        PruneCase{"the active file does not count toward the total",
                  {{"Orvelle.log", 40 * MiB, 0s}, {"Orvelle_1.log", 30 * MiB, 1h}},
                  {}},
        PruneCase{"deleting aged files first can bring the rest under the limit",
                  {{"Orvelle_aged.log", 40 * MiB, k14Days + 1h}, {"Orvelle_recent.log", 20 * MiB, 1h}},
                  {"Orvelle_aged.log"}},
        PruneCase{"a time in the future is kept by the age rule",
                  {{"Orvelle_future.log", 1, -48h}},
                  {}},
        PruneCase{"names: the application name first and .log anywhere",
                  {{"Orvelle.log.1", 1, 20 * 24h},
                   {"orvelle_lower.log", 1, 20 * 24h},
                   {"Orvelle_notes.txt", 1, 20 * 24h},
                   {"Other_Orvelle.log", 1, 20 * 24h},
                   {"Orvelle.logbook", 1, 20 * 24h}},
                  {"Orvelle.log.1", "Orvelle.logbook"}},
        PruneCase{"several sized out, oldest first",
                  {{"Orvelle_1.log", 20 * MiB, 5h},
                   {"Orvelle_2.log", 20 * MiB, 4h},
                   {"Orvelle_3.log", 20 * MiB, 3h},
                   {"Orvelle_4.log", 20 * MiB, 2h}},
                  {"Orvelle_1.log", "Orvelle_2.log"}}),
    [](const auto& info) {
      std::string name = info.param.what;
      // GoogleTest accepts only letters, digits and underscores in these names, so "names: the"
      // becomes "names__the". The cast matters because isalnum is undefined for negative char
      // values.
      std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                      '_');
      return name;
    });

TEST(PruneLogsFolder, AMissingFolderIsNotAnError) {
  testing_support::TempFolder folder;
  const auto report = prune_log_dir(folder.path() / "absent", "Orvelle", Clock::now());
  EXPECT_TRUE(report.deleted.empty());
}

TEST(PruneLogsFolder, AFolderNamedLikeALogFileIsLeftAlone) {
  testing_support::TempFolder folder;
  std::filesystem::create_directories(folder.path() / "Orvelle_dir.log");
  // At 30 days the entry is past the age limit and its name matches, so only its being a directory
  // can spare it.
  std::filesystem::last_write_time(folder.path() / "Orvelle_dir.log", Clock::now() - 30 * kDay);
  const auto report = prune_log_dir(folder.path(), "Orvelle", Clock::now());
  EXPECT_TRUE(report.deleted.empty());
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "Orvelle_dir.log"));
}

}  // namespace
}  // namespace logging
