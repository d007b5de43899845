// Writing show files: the container's form, reading back equal, and
// replacing the old file only when the new one is complete.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_struct/json_io/json_io.hpp"
#include "shw_file/read_shw_file.hpp"
#include "shw_file/write_shw_file.hpp"
#include "temp_folder.hpp"
#include "util/base64.hpp"

namespace shw_file {
namespace {

using namespace file_struct;
using testing::fixture;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

ShwFile sample() {
  auto file = read_shw_file(fixture("full.shw"));
  EXPECT_TRUE(file);
  return *file;
}

TEST(WriteShwFile, WritesTheCurrentContainerThatReadsBackEqual) {
  TempFolder folder;
  ShwFile file = sample();
  file.schema_version = FileSchemaVersion::V0_9_6;
  auto written = write_shw_file(folder / "out.shw", file, "0.13.2");
  ASSERT_TRUE(written) << written.error().text();
  EXPECT_EQ(*written, file);

  const std::string text = read_bytes(folder / "out.shw");
  auto value = json_io::parse_json_text(text);
  ASSERT_TRUE(value);
  std::vector<std::string> keys;
  for (const auto& [key, _] : value->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}));
  EXPECT_EQ((*value)["appVersion"], "0.13.2");
  EXPECT_EQ((*value)["schemaVersion"], "V0_13_0");
  EXPECT_EQ(text.find_first_of("\n\t"), std::string::npos) << "compact";

  auto back = read_shw_file(folder / "out.shw");
  ASSERT_TRUE(back) << back.error().detail;
  EXPECT_EQ(back->show_file, file.show_file);
  EXPECT_EQ(back->pdf_bytes, file.pdf_bytes);
  EXPECT_EQ(back->backend_data, file.backend_data);
  EXPECT_EQ(back->schema_version, FileSchemaVersion::V0_13_0);
  // Written again, the same show gives the same bytes.
  ASSERT_TRUE(write_shw_file(folder / "again.shw", *back, "0.13.2"));
  EXPECT_EQ(read_bytes(folder / "again.shw"), text);
}

// The PDF's text is written straight into place: the bytes must be those of
// the container written whole, for PDFs of every length modulo 3 (base64's
// padding) and none.
TEST(WriteShwFile, TheTextIsTheWholeContainersWhateverThePdfsLength) {
  ShwFile file = sample();
  for (size_t size : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4096 + 1)}) {
    SCOPED_TRACE(size);
    file.pdf_bytes.resize(size);
    for (size_t i = 0; i < size; ++i) file.pdf_bytes[i] = uint8_t(i * 37 + 11);
    EncodedShwFile container;
    container.show_file = file.show_file;
    container.pdf = util::base64_encode(file.pdf_bytes);
    container.backend_data = file.backend_data;
    container.app_version = "0.13.2";
    container.schema_version = FileSchemaVersion::V0_13_0;
    EXPECT_EQ(serialize_shw_file(file, "0.13.2"), json_io::write_text(container));
  }
}

// A document's PDF, kept in a file, is read and encoded a few megabytes at a
// time: the file holds the same text as a show written from memory, for
// PDFs that end on, just after and between the pieces.
TEST(WriteShwFile, APdfKeptInAFileIsWrittenAsFromMemory) {
  TempFolder folder;
  ShwFile file = sample();
  for (size_t size : {(size_t{6} << 20), (size_t{6} << 20) + 1, (size_t{7} << 20) + 2}) {
    SCOPED_TRACE(size);
    file.pdf_bytes.resize(size);
    for (size_t i = 0; i < size; ++i) file.pdf_bytes[i] = uint8_t(i * 131 + i / 3000);
    auto kept = ScriptPdf::keep(file.pdf_bytes);
    ASSERT_TRUE(kept->move_to_file({{folder / "cache"}}));
    const ShwFileToWrite to_write{file.show_file, PdfSource::of(*kept), file.backend_data};
    ASSERT_FALSE(write_shw_file(folder / "kept.shw", to_write, "0.13.2"));
    EXPECT_TRUE(read_bytes(folder / "kept.shw") == serialize_shw_file(file, "0.13.2"));
  }
}

// A PDF that cannot be read while the show is written fails the save as a
// write does: the old file stays and nothing is left beside it.
TEST(WriteShwFile, APdfThatCannotBeReadLeavesTheOldFile) {
  TempFolder folder;
  write_bytes(folder / "show.shw", "the old content");
  const ShwFile file = sample();
  PdfSource failing{size_t{10} << 20, [](std::uint64_t offset, std::span<std::uint8_t>) {
                      if (offset == 0) return util::Expected<std::monostate, std::string>(std::monostate{});
                      return util::Expected<std::monostate, std::string>(util::unexpected(std::string("gone")));
                    }};
  auto failure = write_shw_file(folder / "show.shw", {file.show_file, failing, file.backend_data}, "0.13.2");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, WriteShwFileError::Kind::Io);
  EXPECT_EQ(failure->text(), "Failed to create or write to file: gone");
  EXPECT_EQ(read_bytes(folder / "show.shw"), "the old content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
}

TEST(WriteShwFile, ANewShowWithItsDefaultsReadsBackEqual) {
  TempFolder folder;
  const ShwFile file{ShowFile{}, {1, 2, 3, 250}, BackendData{}, FileSchemaVersion::V0_13_0};
  ASSERT_TRUE(write_shw_file(folder / "new.shw", file, "0.13.2"));
  auto back = read_shw_file(folder / "new.shw");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, file);
}

TEST(WriteShwFile, AMissingFolderIsAnIoError) {
  TempFolder folder;
  auto written = write_shw_file(folder / "no" / "such" / "out.shw", sample(), "0.13.2");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text(), "Failed to create or write to file: No such file or directory (os error 2)");
}

TEST(WriteShwFile, KeepsTheModeOfTheFileItReplaces) {
  TempFolder folder;
  write_bytes(folder / "show.shw", "old");
  ::chmod((folder / "show.shw").c_str(), 0640);
  ASSERT_TRUE(write_shw_file(folder / "show.shw", sample(), "0.13.2"));
  struct stat info {};
  ::stat((folder / "show.shw").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // A new file: read and write for everyone, less the umask.
  const mode_t mask = ::umask(0022);
  ASSERT_TRUE(write_shw_file(folder / "new.shw", sample(), "0.13.2"));
  ::umask(mask);
  ::stat((folder / "new.shw").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(WriteShwFile, WritesThroughASymbolicLink) {
  TempFolder folder;
  write_bytes(folder / "real.shw", "old");
  std::filesystem::create_symlink(folder / "real.shw", folder / "link.shw");
  ASSERT_TRUE(write_shw_file(folder / "link.shw", sample(), "0.13.2"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.shw"));
  EXPECT_TRUE(read_shw_file(folder / "real.shw"));
}

// A write that fails half-way (here: the file size limit) leaves the old file
// as it was and no temporary file behind.
TEST(WriteShwFile, AFailedWriteLeavesTheOldFileUntouched) {
  TempFolder folder;
  write_bytes(folder / "show.shw", "the old content");
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto written = write_shw_file(folder / "show.shw", sample(), "0.13.2");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text(), "Failed to create or write to file: File too large (os error 27)");
  EXPECT_EQ(read_bytes(folder / "show.shw"), "the old content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
}

TEST(WriteShwFile, ADirectoryInTheWayIsAnIoErrorAndLeavesNothingBehind) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "show.shw");
  auto written = write_shw_file(folder / "show.shw", sample(), "0.13.2");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, WriteShwFileError::Kind::Io);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
}

// A save killed half-way leaves its temporary file; the next good save of the
// same file clears those of processes that no longer run, and nothing else.
TEST(WriteShwFile, ASuccessfulSaveRemovesTemporariesOfKilledSaves) {
  TempFolder folder;
  const pid_t gone = [] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }();
  const std::string stale = ".show.shw.tmp-" + std::to_string(gone) + "-3";
  const std::string running = ".show.shw.tmp-" + std::to_string(::getppid()) + "-0";
  const std::string other_file = ".other.shw.tmp-" + std::to_string(gone) + "-0";
  for (const auto& name : {stale, running, other_file}) write_bytes(folder / name, "partial");
  ASSERT_TRUE(write_shw_file(folder / "show.shw", sample(), "0.13.2"));
  EXPECT_FALSE(std::filesystem::exists(folder / stale));
  EXPECT_TRUE(std::filesystem::exists(folder / running));
  EXPECT_TRUE(std::filesystem::exists(folder / other_file));
}

}  // namespace
}  // namespace shw_file
