// Replacing a file: content written in parts lands whole and in order, and a
// replaced file handed over to the caller leaves nothing else in the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "shw_file/file_io.hpp"
#include "temp_folder.hpp"

namespace shw_file {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

size_t entries_in(const TempFolder& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder.path()),
                                           std::filesystem::directory_iterator()));
}

// Parts far larger than what is sent on to the disk at a time, and small
// ones between them: every byte in its place.
TEST(ReplaceFile, PartsOfAnySizeLandInOrder) {
  TempFolder folder;
  std::string large(size_t{20} << 20, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + (i * 7919) % 26);
  const std::string exact(size_t{8} << 20, 'x');
  const std::vector<std::vector<std::string_view>> layouts = {
      {"head", large, "tail"},
      {large, exact, ""},
      {"", "one", exact, large, "!"},
  };
  for (const auto& parts : layouts) {
    std::string whole;
    for (const auto part : parts) whole.append(part);
    SCOPED_TRACE(whole.size());
    ASSERT_TRUE(replace_file(folder / "show.shw", parts));
    EXPECT_TRUE(read_bytes(folder / "show.shw") == whole);
  }
  EXPECT_EQ(entries_in(folder), 1u);
}

TEST(ReplaceFile, TheReplacedFileIsHandedOverOutsideTheFolder) {
  TempFolder folder;
  write_bytes(folder / "show.shw", "the old content");
  const std::string_view content[] = {"the new ", "content"};
  FormerFile former;
  ASSERT_TRUE(replace_file(folder / "show.shw", content, &former));
  EXPECT_TRUE(former.held());
  EXPECT_EQ(read_bytes(folder / "show.shw"), "the new content");
  EXPECT_EQ(entries_in(folder), 1u);
  former.release();
  EXPECT_FALSE(former.held());

  // Nothing to hand over: a new file, or a write that failed.
  ASSERT_TRUE(replace_file(folder / "new.shw", content, &former));
  EXPECT_FALSE(former.held());
  std::filesystem::create_directory(folder / "folder.shw");
  write_bytes(folder / "folder.shw" / "inside", "kept");
  EXPECT_FALSE(replace_file(folder / "folder.shw", content, &former));
  EXPECT_FALSE(former.held());
  EXPECT_EQ(read_bytes(folder / "folder.shw" / "inside"), "kept");
  EXPECT_EQ(entries_in(folder), 3u);
}

}  // namespace
}  // namespace shw_file
