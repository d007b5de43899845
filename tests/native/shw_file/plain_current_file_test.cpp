// A current file read straight from its text must give what the general
// way gives, and anything unusual must be left to the general way.
#include "shw_file/plain_current_file.hpp"

#include <gtest/gtest.h>

#include "file_struct/json_io/json_io.hpp"
#include "shw_file/read_shw_file.hpp"
#include "temp_folder.hpp"

namespace shw_file {
namespace {

using file_struct::json_io::parse_json_text;
using file_struct::json_io::read_value;

std::string fixture_text(const char* name) { return testing::read_bytes(testing::fixture(name)); }

// The full fixture with its keys in another order.
std::string reordered_full() {
  auto value = nlohmann::ordered_json::parse(fixture_text("full.shw"));
  nlohmann::ordered_json out;
  for (const char* key : {"schemaVersion", "pdf", "appVersion", "backendData", "showFile"}) {
    if (value.contains(key)) out[key] = value[key];
  }
  return out.dump();
}

TEST(PlainCurrentFile, GivesWhatTheGeneralWayGives) {
  for (const std::string& text : {fixture_text("full.shw"), fixture_text("minimal.shw"), reordered_full()}) {
    SCOPED_TRACE(text.substr(0, 80));
    auto parsed = parse_json_text(text);
    ASSERT_TRUE(parsed);
    auto general = read_value<file_struct::EncodedShwFile>(std::move(*parsed));
    ASSERT_TRUE(general);
    auto plain = read_plain_current_file(text);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->show_file == general->show_file);
    EXPECT_EQ(plain->pdf_base64, general->pdf);
    EXPECT_TRUE(plain->backend_data == general->backend_data);
  }
}

// Each of these is read the general way, and reads as it always did.
TEST(PlainCurrentFile, LeavesUnusualFilesToTheGeneralWay) {
  const std::string show = R"({"cues":[{"id":"00000000-0000-4000-8000-000000000001","cueNumber":"1","cueNumber":"2",)"
                           R"("cueCategory":"00000000-0000-4000-8000-000000000101","cuePosition":{"x":1,"y":2,"page":1},)"
                           R"("cueDescription":"","cueExtensions":[]}],"settings":{"cueScale":1,"cueDestinationScale":1,)"
                           R"("independantNumbersForCueCategories":true,"networkDestinations":[],"timers":[]}})";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"older schema", R"({"showFile":{"cues":[]},"pdf":"","appVersion":"0.12.4","schemaVersion":"V0_12_4"})"},
      {"no schema", R"({"showFile":{"cues":[]},"pdf":"","appVersion":"0.13.2"})"},
      {"unknown key", R"({"showFile":{"cues":[]},"pdf":"","appVersion":"0.13.2","schemaVersion":"V0_13_0","x":1})"},
      {"key twice", R"({"showFile":{"cues":[]},"pdf":"","pdf":"","appVersion":"0.13.2","schemaVersion":"V0_13_0"})"},
      {"escaped PDF", R"({"showFile":{"cues":[]},"pdf":"JV\/E","appVersion":"0.13.2","schemaVersion":"V0_13_0"})"},
      {"key twice in a cue", R"({"showFile":)" + show + R"(,"pdf":"","appVersion":"0.13.2","schemaVersion":"V0_13_0"})"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(read_plain_current_file(c.text)) << c.name;
  }
  // The general way lets the last of two equal keys win.
  auto read = read_shw_file_contents(cases[5].text, "test");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->show_file.cues.at(0).cue_number, "2");
}

}  // namespace
}  // namespace shw_file
