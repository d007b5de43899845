#include "logging/dated_rotating_sink.hpp"

#include <fstream>
#include <set>

#include <gtest/gtest.h>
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
  for (const auto& name : names_in(folder)) count += name.starts_with("Orvelle_") && name.ends_with(".log");
  return count;
}

TEST(DatedRotatingFileSink, ANonEmptyFileFromTheLastRunIsRotatedAtStart) {
  testing_support::TempFolder folder;
  std::ofstream(folder.path() / "Orvelle.log") << "last run\n";
  {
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
    sink->set_pattern("%v");
    spdlog::logger logger("t", sink);
    for (int i = 0; i < 100; ++i) logger.info("record number {:04d} with some padding text", i);
    logger.flush();
  }
  EXPECT_EQ(dated_count(folder.path()), 3u);
  for (const auto& name : names_in(folder.path())) {
    EXPECT_LE(std::filesystem::file_size(folder.path() / name), kMax) << name;
  }
  // The last record is in the active file.
  std::ifstream active(folder.path() / "Orvelle.log");
  std::string content((std::istreambuf_iterator<char>(active)), {});
  EXPECT_NE(content.find("record number 0099"), std::string::npos);
}

}  // namespace
}  // namespace logging
