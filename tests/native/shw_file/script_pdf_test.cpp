// The script PDF an open show keeps: the same bytes from every range whether
// they are read from memory or from the file they moved to, a file no one
// else can find, and memory kept wherever no file can be made.
#include <gtest/gtest.h>

#include <sys/vfs.h>
#include <linux/magic.h>

#include <atomic>
#include <thread>

#include "shw_file/script_pdf.hpp"
#include "temp_folder.hpp"

namespace shw_file {
namespace {

using testing::TempFolder;
using testing::write_bytes;

constexpr std::size_t kLarge = (std::size_t{4} << 20) + 3;

PdfBytes patterned(std::size_t size) {
  PdfBytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7919 + i / 4096) % 251);
  return bytes;
}

std::size_t entries_in(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

void expect_reads_like(const ScriptPdf& pdf, const PdfBytes& bytes) {
  ASSERT_EQ(pdf.size(), bytes.size());
  const std::uint64_t size = bytes.size();
  const struct {
    std::uint64_t offset, length;
  } ranges[] = {{0, 1}, {0, size / 4}, {size - 1, 1}, {size - size / 5, size / 5}, {size / 3, size / 2}, {size / 2, 0}, {0, size}};
  for (const auto& range : ranges) {
    SCOPED_TRACE(std::to_string(range.offset) + "+" + std::to_string(range.length));
    auto read = pdf.read_range(range.offset, range.length);
    ASSERT_TRUE(read) << read.error();
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(range.offset);
    EXPECT_TRUE(std::equal(read->begin(), read->end(), begin, begin + static_cast<std::ptrdiff_t>(range.length)));
    EXPECT_EQ(read->size(), range.length);
  }
  auto whole = pdf.read_all();
  ASSERT_TRUE(whole);
  EXPECT_TRUE(*whole == bytes);
}

TEST(ScriptPdf, ALargePdfMovesToAFileNoOneCanFindAndReadsTheSame) {
  TempFolder folder;
  const PdfBytes bytes = patterned(kLarge);
  auto pdf = ScriptPdf::keep(bytes);
  expect_reads_like(*pdf, bytes);
  const ScriptPdfPlaces places{{folder / "cache"}};
  ASSERT_TRUE(pdf->move_to_file(places));
  EXPECT_TRUE(pdf->in_file());
  expect_reads_like(*pdf, bytes);
  // Made where it was missing, and holding no name.
  EXPECT_EQ(entries_in(folder / "cache"), 0u);
  // Once in a file it stays there.
  EXPECT_FALSE(pdf->move_to_file(places));
}

TEST(ScriptPdf, StaysInMemoryWhereNoFileServes) {
  TempFolder folder;
  write_bytes(folder / "a file", "in the way");
  struct Case {
    const char* what;
    std::size_t size;
    ScriptPdfPlaces places;
  } cases[] = {
      {"no folders", kLarge, {}},
      {"a small PDF", 1000, {{folder.path()}}},
      {"a file where the folder should be", kLarge, {{folder / "a file"}}},
      {"a folder that cannot be made", kLarge, {{folder / "a file" / "below"}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PdfBytes bytes = patterned(c.size);
    auto pdf = ScriptPdf::keep(bytes);
    EXPECT_FALSE(pdf->move_to_file(c.places));
    EXPECT_FALSE(pdf->in_file());
    expect_reads_like(*pdf, bytes);
  }
}

// A file system held in memory would keep the bytes in memory still: the
// next folder takes them.
TEST(ScriptPdf, PassesOverFoldersHeldInMemory) {
  struct statfs info {};
  if (::statfs("/dev/shm", &info) != 0 || info.f_type != TMPFS_MAGIC) GTEST_SKIP() << "no tmpfs at /dev/shm";
  TempFolder folder;
  auto pdf = ScriptPdf::keep(patterned(kLarge));
  ASSERT_FALSE(pdf->move_to_file({{"/dev/shm"}}));
  ASSERT_TRUE(pdf->move_to_file({{"/dev/shm", folder.path()}}));
  EXPECT_TRUE(pdf->in_file());
}

TEST(ScriptPdf, ARangeOutsideThePdfIsRefused) {
  auto pdf = ScriptPdf::keep(patterned(10));
  const struct {
    std::uint64_t offset, length;
  } ranges[] = {{0, 11}, {10, 1}, {11, 0}, {5, UINT64_MAX}, {UINT64_MAX, 2}};
  for (const auto& range : ranges) {
    auto read = pdf->read_range(range.offset, range.length);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("lies outside the script PDF of 10 bytes"), std::string::npos) << read.error();
  }
  EXPECT_TRUE(pdf->read_range(10, 0));
}

// Readers on other threads while the bytes move: every read gets the right
// bytes, from memory before and from the file after.
TEST(ScriptPdf, ReadersWhileItMovesGetTheRightBytes) {
  TempFolder folder;
  const PdfBytes bytes = patterned(kLarge);
  auto pdf = ScriptPdf::keep(bytes);
  std::atomic<bool> moved{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&, r] {
      std::uint64_t offset = static_cast<std::uint64_t>(r) * 65537;
      for (int reads = 0; !moved || reads < 200; ++reads) {
        offset = (offset * 31 + 977) % (bytes.size() - 65536);
        auto read = pdf->read_range(offset, 65536);
        if (!read || !std::equal(read->begin(), read->end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset)))
          ++wrong;
      }
    });
  }
  EXPECT_TRUE(pdf->move_to_file({{folder.path()}}));
  moved = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace shw_file
