/*
 * Writes records through spdlog loggers into DatedRotatingFileSink and then inspects the folder on
 * disk. Files starting with "Orvelle_" and ending in ".log" count as rotated ones, while
 * "Orvelle.log" is the one being written. The tests cover rotation at start, rotation by size with
 * a cap on the dated files, two sinks sharing a folder, and a rotation that cannot create its new
 * file. Where a test reads results after a block, leaving that block first destroys logger and
 * sink.
 */
#include "logging/dated_rotating_sink.hpp"

#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <spdlog/logger.h>

#include "temp_folder.hpp"

namespace logging {
namespace {

std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::size_t dated_count(const std::filesystem::path& folder) {
  std::size_t count = 0;
  // Each comparison adds 0 or 1. The underscore in the prefix keeps the active "Orvelle.log" out
  // of the count.
  for (const auto& name : names_in(folder)) count += name.starts_with("Orvelle_") && name.ends_with(".log");
  return count;
}

TEST(DatedRotatingFileSink, ANonEmptyFileFromTheLastRunIsRotatedAtStart) {
  testing_support::TempFolder folder;
  std::ofstream(folder.path() / "Orvelle.log") << "last run\n";
  {
    // The limit of 1024 bytes is far above what this test writes, so the single dated file can
    // only come from the rotation at start.
    auto sink = std::make_shared<DatedRotatingFileSink>(folder.path(), "Orvelle", 1024, 5);
    spdlog::logger logger("t", sink);
    logger.info("this run");
    logger.flush();
  }
  EXPECT_EQ(dated_count(folder.path()), 1u);
  std::ifstream active(folder.path() / "Orvelle.log");
  std::string content((std::istreambuf_iterator<char>(active)), {});
  EXPECT_EQ(content.find("last run"), std::string::npos);
  EXPECT_NE(content.find("this run"), std::string::npos);
}

TEST(DatedRotatingFileSink, RotatesBySizeAndKeepsOnlyTheNewestDatedFiles) {
  testing_support::TempFolder folder;
  constexpr std::size_t kMax = 200;
  {
    auto sink = std::make_shared<DatedRotatingFileSink>(folder.path(), "Orvelle", kMax, 3);
    // The bare pattern makes the size predictable: 41 characters plus a line end per record, so at
    // most four fit in 200 bytes. A hundred records therefore force many more rotations than the
    // three dated files that may stay.
    sink->set_pattern("%v");
    spdlog::logger logger("t", sink);
    for (int i = 0; i < 100; ++i) logger.info("record number {:04d} with some padding text", i);
    logger.flush();
  }
  EXPECT_EQ(dated_count(folder.path()), 3u);
  for (const auto& name : names_in(folder.path())) {
    // This covers the active file as well as the dated ones, so a record must not push a file past
    // the limit before rotation happens.
    EXPECT_LE(std::filesystem::file_size(folder.path() / name), kMax) << name;
  }
  // The last record is in the active file.
  std::ifstream active(folder.path() / "Orvelle.log");
  std::string content((std::istreambuf_iterator<char>(active)), {});
  EXPECT_NE(content.find("record number 0099"), std::string::npos);
}

std::string content_of(const std::filesystem::path& path) {
  std::ifstream in(path);
  // The empty braces become the end-of-stream iterator, so the whole file is read. A file that
  // cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

// A second process started while one runs (here: a second sink on the same
// folder) must not rotate the running one's file away from under it.
TEST(DatedRotatingFileSink, OnlyTheFirstSinkOfAFolderRotates) {
  testing_support::TempFolder folder;
  auto running = std::make_shared<DatedRotatingFileSink>(folder.path(), "Orvelle", 1 << 20, 5);
  spdlog::logger first("first", running);
  first.info("running instance");
  first.flush();
  // The rest of the test means nothing unless the first sink has the rotation, hence an assertion
  // that stops here.
  ASSERT_TRUE(running->owns_rotation());

  // The active file already holds a record at this point, which would cause a rotation at start
  // for a sink that owned it.
  auto second = std::make_shared<DatedRotatingFileSink>(folder.path(), "Orvelle", 1 << 20, 5);
  EXPECT_FALSE(second->owns_rotation());
  spdlog::logger later("second", second);
  later.info("second launch");
  later.flush();
  first.info("still running");
  first.flush();

  EXPECT_EQ(dated_count(folder.path()), 0u);
  const std::string active = content_of(folder.path() / "Orvelle.log");
  for (const char* record : {"running instance", "second launch", "still running"})
    EXPECT_NE(active.find(record), std::string::npos) << record;
}

// With no inode left for the new active file, rotation fails: records keep
// going to the file the sink had instead of crashing or vanishing.
TEST(DatedRotatingFileSink, AFailedRotationKeepsWritingToTheOldFile) {
  testing_support::TempFolder folder;
  const auto mount_point = folder.path() / "full";
  std::filesystem::create_directory(mount_point);
  // The folder, the lock file and the active file: no inode for a new file.
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m,nr_inodes=3") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs privileges this run lacks";
  {
    // A record takes 36 characters plus a line end, so the third one (111 bytes) already exceeds
    // 100 and the sink has to attempt a rotation early in the loop.
    auto sink = std::make_shared<DatedRotatingFileSink>(mount_point, "Orvelle", 100, 5);
    sink->set_pattern("%v");
    spdlog::logger logger("t", sink);
    for (int i = 0; i < 20; ++i) logger.info("record number {:04d} with some padding", i);
    logger.flush();
  }
  // The records are gathered from every .log file, because the test does not care which name the
  // surviving file ends up with. Reading happens before the unmount, which discards the contents
  // of the tmpfs, and the expectations come after it so that a failed one cannot leave the mount
  // behind.
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(mount_point))
    if (entry.path().extension() == ".log") all += content_of(entry.path());
  ::umount(mount_point.c_str());
  for (int i : {0, 5, 19}) EXPECT_NE(all.find(fmt::format("record number {:04d}", i)), std::string::npos) << i;
}

}  // namespace
}  // namespace logging
