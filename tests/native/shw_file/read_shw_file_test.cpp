// Reading show files of the current schema, and every way reading fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "logging/log.hpp"
#include "shw_file/file_io.hpp"
#include "shw_file/read_shw_file.hpp"
#include "temp_folder.hpp"

namespace shw_file {
namespace {

using namespace file_struct;
using testing::fixture;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// A complete settings object, shared by the container and the "bad record" case, so that the
// number given for cues is the only fault there.
const std::string kSettings =
    R"({"cueScale":1,"cueDestinationScale":1,"independantNumbersForCueCategories":true,"networkDestinations":[],"timers":[]})";
const std::string kShow = R"({"cues":[],"settings":)" + kSettings + "}";

// A current container; `rest` follows the show. Without a version key a file
// counts as a 0.7.1 file, so the key comes first unless the case gives one.
std::string container(const std::string& rest) {
  // The search text leaves out the first letter and the ending, so it finds both schemaVersion and
  // schema_version. It looks through all of rest, values included.
  const bool has_version = rest.find("chema") != std::string::npos;
  // The rest must begin with a comma unless it is empty, as it is pasted right after the show. For
  // example, rest ,"pdf":"" gives {"schemaVersion":"V0_13_0","showFile":{...},"pdf":""}.
  return std::string(R"({)") + (has_version ? "" : R"("schemaVersion":"V0_13_0",)") + R"("showFile":)" + kShow + rest + "}";
}

TEST(ReadShwFile, ReadsTheFullFixture) {
  auto file = read_shw_file(fixture("full.shw"));
  ASSERT_TRUE(file) << file.error().text() << " / " << file.error().detail;
  EXPECT_EQ(file->schema_version, FileSchemaVersion::V0_13_0);
  EXPECT_EQ(file->pdf_bytes.size(), read_bytes(fixture("tiny.pdf")).size());
  EXPECT_EQ(std::string(file->pdf_bytes.begin(), file->pdf_bytes.begin() + 8), "%PDF-1.4");
  EXPECT_EQ(file->backend_data.networking.osc_server_socket.to_string(), "10.0.0.5:9000");
  EXPECT_EQ(file->backend_data.networking.osc_server_state, OscServerActiveState::Enabled);
  const ShowFile& show = file->show_file;
  // Stops the test here if the count is wrong, because the lines below index both cues.
  ASSERT_EQ(show.cues.size(), 2u);
  EXPECT_EQ(show.cues[0].cue_extensions.size(), 5u);
  EXPECT_EQ(show.cues[0].cue_notes, "Slow fade, \"warm\"");
  EXPECT_TRUE(std::holds_alternative<CueIdDestination>(*show.cues[1].cue_destination));
  // An exact comparison: the number must be read as the float nearest to 0.1, not merely close to
  // it.
  EXPECT_EQ(show.cues[1].cue_position.x, 0.1f);
  EXPECT_EQ(show.default_username, "Stage Manager");
  const UserSettings& user = show.user_settings_by_username.at("__default__");
  EXPECT_EQ(user.view_settings.show_view_mode, ShowViewMode::performanceMode);
  EXPECT_EQ(user.csv_export_settings.etc_eos.cue_list_number, "12");
  EXPECT_EQ(user.widgets_window_layout.widgets.size(), 2u);
  EXPECT_EQ(show.settings.timers.at(1).starting_at, 900000);
}

TEST(ReadShwFile, FillsTheDefaultsOfAMinimalFile) {
  auto file = read_shw_file(fixture("minimal.shw"));
  ASSERT_TRUE(file) << file.error().detail;
  // Missing backend data must equal a default-made BackendData, and missing user settings the
  // result of default_user_settings_by_username().
  EXPECT_EQ(file->backend_data, BackendData{});
  EXPECT_TRUE(file->show_file.cue_categories.empty());
  EXPECT_EQ(file->show_file.user_settings_by_username, default_user_settings_by_username());
}

// One row of the table below: the file's raw bytes and the whole error text they must give.
struct Failure {
  std::string name;
  std::string bytes;
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes,
// which run to 100000 in the nesting case.
void PrintTo(const Failure& f, std::ostream* out) { *out << f.name; }

class ReadFailures : public ::testing::TestWithParam<Failure> {};

// Writes the bytes to a real file, so each case passes through file reading as well as parsing.
TEST_P(ReadFailures, GiveTheFixedTexts) {
  TempFolder folder;
  write_bytes(folder / "show.shw", GetParam().bytes);
  auto file = read_shw_file(folder / "show.shw");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().text(), GetParam().text);
}

const std::string kParse = "Error parsing the file contents. Please check the file for corruption or incompatibilities";

// Rows that give schemaVersion themselves get no second one from container(). The row that is not
// UTF-8 uses an ordinary literal, as a raw string would keep \xff as four characters. In the line
// break row the raw string does keep \n as an escape; JSON turns it into byte 10, which follows
// the three symbols Zm9 and so sits at offset 3. The oversized version number, twenty nines, does
// not fit in 64 bits and must count as damage, not as a newer version.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadFailures,
    ::testing::Values(
        Failure{"empty", "", kParse}, Failure{"white space only", " \n ", kParse},
        Failure{"trailing characters", container(R"(,"pdf":"","appVersion":"1")") + " x", kParse},
        Failure{"no pdf", container(R"(,"appVersion":"1")"), kParse},
        Failure{"no app version", container(R"(,"pdf":"")"), kParse},
        Failure{"bad record", R"({"schemaVersion":"V0_13_0","showFile":{"cues":5,"settings":)" + kSettings + R"(},"pdf":"","appVersion":"1"})", kParse},
        Failure{"not UTF-8", container(",\"pdf\":\"\",\"appVersion\":\"\xff\""), "IO error: stream did not contain valid UTF-8"},
        Failure{"newer version", container(R"(,"pdf":"","appVersion":"9","schemaVersion":"V0_14_0")"),
                "This file was created with a newer version of Orvelle (schema version: V0_14_0). Please update your "
                "app to open this file."},
        Failure{"newer major version", container(R"(,"pdf":"","appVersion":"9","schemaVersion":"V1_0_0")"),
                "This file was created with a newer version of Orvelle (schema version: V1_0_0). Please update your "
                "app to open this file."},
        // Garbage under the version key is a damaged file, not a newer one.
        Failure{"garbage version", container(R"(,"pdf":"","appVersion":"9","schemaVersion":"hello")"), kParse},
        Failure{"lower-case version", container(R"(,"pdf":"","appVersion":"9","schemaVersion":"v0_13_0")"), kParse},
        Failure{"unknown older version", container(R"(,"pdf":"","appVersion":"9","schemaVersion":"V0_12_3")"), kParse},
        Failure{"version beyond every integer",
                container(R"(,"pdf":"","appVersion":"9","schemaVersion":"V0_99999999999999999999_0")"), kParse},
        // A version that is not a string makes it a 0.7.1 file, which this
        // container is not.
        Failure{"numeric version", container(R"(,"pdf":"","appVersion":"9","schemaVersion":13)"), kParse},
        Failure{"no version key", R"({"showFile":)" + kShow + R"(,"pdf":"","appVersion":"9"})", kParse},
        Failure{"no version key in an old shape", R"({"show_file":{},"pdf":""})", kParse},
        Failure{"missing padding", container(R"(,"pdf":"Zg","appVersion":"1")"), "IO error: Error decoding PDF: Invalid padding"},
        Failure{"line break in base64", container(R"(,"pdf":"Zm9\nYmFy","appVersion":"1")"),
                "IO error: Error decoding PDF: Invalid symbol 10, offset 3."},
        Failure{"deep nesting", std::string(100000, '['), kParse},
        Failure{"not an object", "[1,2,3]", kParse}));

// Damaged files, whatever the damage, end in one of the reading errors.
bool is_reading_error(const ReadShwFileError& error) {
  // Parse errors must carry the one fixed text, and I/O errors may only concern UTF-8 or the PDF's
  // base64. A newer version is not accepted, since damage must not be reported as a file from a
  // later release.
  switch (error.kind) {
    case ReadShwFileError::Kind::Parse: return error.text() == kParse;
    case ReadShwFileError::Kind::Io:
      return error.detail == "stream did not contain valid UTF-8" || error.detail.starts_with("Error decoding PDF: ");
    case ReadShwFileError::Kind::NewerSchemaVersion: return false;
  }
  return false;
}

class DamagedFullFixture : public ::testing::Test {
 protected:
  // Thousands of refused reads would each log a warning.
  void SetUp() override { logging::set_level(spdlog::level::off); }
  // Sets the level to info rather than to whatever it was before SetUp().
  void TearDown() override { logging::set_level(spdlog::level::info); }
  const std::string bytes_ = read_bytes(fixture("full.shw"));
};

TEST_F(DamagedFullFixture, EveryTruncationIsRefused) {
  // The last brace closes the outermost object, so every prefix that stops before it is
  // incomplete. With the brace at index 98, lengths 0 to 98 are tried, and the longest holds bytes
  // 0 to 97. Longer prefixes would lack only what follows the object and could be read.
  const size_t end = bytes_.find_last_of('}');
  ASSERT_NE(end, std::string::npos);
  for (size_t length = 0; length <= end; ++length) {
    auto file = read_shw_file_contents(std::string_view(bytes_).substr(0, length), "truncated");
    ASSERT_FALSE(file) << "read at length " << length;
    ASSERT_TRUE(is_reading_error(file.error())) << length << ": " << file.error().text();
  }
}

TEST_F(DamagedFullFixture, CorruptBytesReadOrGiveAReadingError) {
  // Each position tried costs five reads: a text of 5500 bytes gives 500 positions and 2500 reads.
  for (size_t at = 0; at < bytes_.size(); at += 11) {
    // The quote, brace and backslash upset the JSON structure, the zero byte is a bare control
    // character, and 0xff never occurs in valid UTF-8.
    for (char replacement : {'"', '{', '\\', '\0', '\xff'}) {
      std::string damaged = bytes_;
      damaged[at] = replacement;
      auto file = read_shw_file_contents(damaged, "corrupt");
      // Success is accepted too, because a changed byte inside a string can leave a file that
      // still reads.
      if (!file) {
        ASSERT_TRUE(is_reading_error(file.error())) << at << ": " << file.error().text();
      }
    }
  }
}

TEST(ReadShwFile, AnEmptyPdfTextIsAnEmptyPdf) {
  TempFolder folder;
  write_bytes(folder / "show.shw", container(R"(,"pdf":"","appVersion":"1")"));
  auto file = read_shw_file(folder / "show.shw");
  ASSERT_TRUE(file) << file.error().detail;
  EXPECT_TRUE(file->pdf_bytes.empty());
}

TEST(ReadShwFile, TheCamelCaseKeyWinsOverTheSnakeCaseOne) {
  TempFolder folder;
  // Both keys are in the rest, so container() adds none and these two are the only versions in the
  // file.
  write_bytes(folder / "show.shw",
              container(R"(,"pdf":"","appVersion":"1","schema_version":"V0_7_5","schemaVersion":"V0_13_0")"));
  EXPECT_TRUE(read_shw_file(folder / "show.shw"));
}

TEST(ReadShwFile, ARepeatedKeyKeepsItsLastValue) {
  TempFolder folder;
  // The first text would decode to one byte, 0x66, so an empty PDF shows that the last value was
  // used.
  write_bytes(folder / "show.shw", container(R"(,"pdf":"Zg==","appVersion":"1","pdf":"")"));
  auto file = read_shw_file(folder / "show.shw");
  ASSERT_TRUE(file) << file.error().detail;
  EXPECT_TRUE(file->pdf_bytes.empty());
}

// The PDF text is decoded where it lies in the file unless it holds escapes.
TEST(ReadShwFile, APdfTextWithEscapesReadsTheSame) {
  TempFolder folder;
  // Without its escapes the text is //8=, which decodes to the two bytes 0xff 0xff.
  write_bytes(folder / "show.shw", container(R"(,"pdf":"\/\/8\u003d","appVersion":"1")"));
  auto file = read_shw_file(folder / "show.shw");
  ASSERT_TRUE(file) << file.error().detail;
  EXPECT_EQ(file->pdf_bytes, (std::vector<uint8_t>{0xff, 0xff}));
  // The last of the repeated keys counts even when it has the wrong type: the valid text before
  // the 5 does not rescue the file.
  write_bytes(folder / "show.shw", container(R"(,"pdf":"Zg==","appVersion":"1","pdf":5)"));
  auto not_text = read_shw_file(folder / "show.shw");
  ASSERT_FALSE(not_text);
  EXPECT_EQ(not_text.error().kind, ReadShwFileError::Kind::Parse);
}

TEST(ReadShwFile, FileSystemFailuresAreIoErrors) {
  TempFolder folder;
  auto missing = read_shw_file(folder / "missing.shw");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "IO error: No such file or directory (os error 2)");
  auto directory = read_shw_file(folder.path());
  ASSERT_FALSE(directory);
  // A directory gives the system's own error, unlike the FIFO and the device in the next test,
  // which get a message of their own.
  EXPECT_EQ(directory.error().text(), "IO error: Is a directory (os error 21)");
}

// What is not a regular file is refused before it is read: a FIFO would wait
// for a writer forever, a device or a huge sparse file would be read without
// end.
TEST(ReadShwFile, RefusesWhatIsNotARegularFileOrIsTooLarge) {
  TempFolder folder;
  const auto fifo = folder / "fifo.shw";
  // Asserted because without the FIFO the read would fail for a missing file instead.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto zero = folder / "zero.shw";
  // The link must be followed to the device to be refused, yet the message names the link's path.
  std::filesystem::create_symlink("/dev/zero", zero);
  const auto sparse = folder / "sparse.shw";
  write_bytes(sparse, "");
  // Sets the size to 16 GiB, eight times the limit, without writing any data.
  std::filesystem::resize_file(sparse, std::uintmax_t{16} << 30);
  struct Case {
    std::filesystem::path path;
    std::string text;
  };
  for (const Case& c : {Case{fifo, "IO error: " + fifo.string() + " is not a regular file"},
                        Case{zero, "IO error: " + zero.string() + " is not a regular file"},
                        Case{sparse, "IO error: " + sparse.string() + " is larger than the limit of 2048 MiB"}}) {
    auto read = read_shw_file(c.path);
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.error().text(), c.text);
  }
}

TEST(ReadWholeFile, StopsAtTheLimitWhateverTheSizeSaidAtFirst) {
  TempFolder folder;
  write_bytes(folder / "a", std::string(64, 'x'));
  // The limit is inclusive: 64 bytes pass with a limit of 64 and fail with 63.
  EXPECT_EQ(read_whole_file(folder / "a", 64)->view().size(), 64u);
  auto over = read_whole_file(folder / "a", 63);
  ASSERT_FALSE(over);
  // The message gives the limit in whole MiB, so 63 bytes show as 0.
  EXPECT_EQ(over.error(), (folder / "a").string() + " is larger than the limit of 0 MiB");
}

TEST(ParseShwFileInternal, KeepsOnlyTheShowOrPrefixesTheError) {
  auto show = parse_shw_file_internal(fixture("full.shw"));
  ASSERT_TRUE(show);
  EXPECT_EQ(show->cues.size(), 2u);
  TempFolder folder;
  auto missing = parse_shw_file_internal(folder / "missing.shw");
  ASSERT_FALSE(missing);
  // The error is a plain string here: the usual text of read_shw_file() with a prefix in front.
  EXPECT_EQ(missing.error(), "Failed to read SHW file: IO error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace shw_file
