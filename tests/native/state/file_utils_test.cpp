/*
 * Checks how paths, host names and file URLs are turned into the names and paths the program uses,
 * mostly through tables of input and expected result. The odd inputs matter most: bytes that are
 * not UTF-8, missing parts and malformed escapes each have a fixed outcome.
 */
#include <gtest/gtest.h>

#include "state/file_utils/device_name.hpp"
#include "state/file_utils/file_names.hpp"
#include "state/file_utils/file_url.hpp"

namespace file_utils {
namespace {

// A trailing slash and a "." component are skipped, while a path ending in ".." or in a name that
// is not valid UTF-8 falls back to the default.
TEST(FileNames, DisplayNameIsTheLastComponentOrScript1) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/shows/Hamlet.shw", "Hamlet.shw"},
      {"Hamlet.shw", "Hamlet.shw"},
      {"/shows/Hamlet/", "Hamlet"},
      {"/shows/./Hamlet.shw", "Hamlet.shw"},
      {"/", "Script 1"},
      {"", "Script 1"},
      {"/shows/..", "Script 1"},
      {"/shows/bad\xFF.shw", "Script 1"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(get_file_name_from_path(path), expected) << path;
}

// Only the last extension is replaced, so show.shw.bak becomes show.shw.shw. The leading dot of
// .hidden starts a name, not an extension, so there the extension is appended.
TEST(FileNames, ShowExtensionIsForcedUnlessPresentInAnyCase) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/show.shw", "/a/show.shw"},     {"/a/show.SHW", "/a/show.SHW"},     {"/a/show.Shw", "/a/show.Shw"},
      {"/a/show.txt", "/a/show.shw"},     {"/a/show", "/a/show.shw"},         {"/a/show.shw.bak", "/a/show.shw.shw"},
      {"/a/script.tar.gz", "/a/script.tar.shw"}, {"/a/.hidden", "/a/.hidden.shw"}, {"/a/show.", "/a/show.shw"},
      {"/a/show.shwx", "/a/show.shw"},    {"plain", "plain.shw"},
  };
  for (const auto& [input, expected] : cases) {
    std::filesystem::path path(input);
    ensure_shw_extension(path);
    EXPECT_EQ(path.string(), expected) << input;
  }
}

// An empty host name is valid text and is kept; only a missing or undecodable one gets the
// placeholder.
TEST(DeviceName, NonUtf8HostNamesAreUnknown) {
  EXPECT_EQ(device_name_from_host_name(std::string("stage-left")), "stage-left");
  EXPECT_EQ(device_name_from_host_name(std::string("")), "");
  EXPECT_EQ(device_name_from_host_name(std::string("bad\xFF")), "unknown_hostname");
  EXPECT_EQ(device_name_from_host_name(std::nullopt), "unknown_hostname");
  // The real name depends on the machine, so only its presence can be checked.
  EXPECT_FALSE(get_device_name().empty());
}

// The host must be empty or localhost, in any case. Escapes are decoded to bytes, so %E2%80%99
// becomes one three-byte UTF-8 character; a malformed %zz stays as written, and %00 refuses the
// whole URL.
TEST(FileUrl, OnlyLocalFileUrlsNameAPath) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"file:///home/sm/Hamlet.shw", "/home/sm/Hamlet.shw"},
      {"file://localhost/home/sm/Hamlet.shw", "/home/sm/Hamlet.shw"},
      {"FILE://LOCALHOST/x.shw", "/x.shw"},
      {"file:/home/sm/x.shw", "/home/sm/x.shw"},
      {"file:///home/sm/My%20Show%E2%80%99s.shw", "/home/sm/My Show\xE2\x80\x99s.shw"},
      {"file:///a/b%zz.shw", "/a/b%zz.shw"},
      {"file:///a/x.shw?query#fragment", "/a/x.shw"},
      {"file://otherhost/a/x.shw", std::nullopt},
      {"file:relative/x.shw", std::nullopt},
      {"https://example.org/x.shw", std::nullopt},
      {"file:///a/nul%00.shw", std::nullopt},
      {"/plain/path.shw", std::nullopt},
  };
  for (const auto& [url, expected] : cases) {
    auto path = file_url_to_path(url);
    if (expected) {
      // Stops the test here on a missing path, since the next line dereferences it.
      ASSERT_TRUE(path.has_value()) << url;
      EXPECT_EQ(path->string(), *expected) << url;
    } else {
      EXPECT_FALSE(path.has_value()) << url;
    }
  }
}

}  // namespace
}  // namespace file_utils
