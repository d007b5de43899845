// Reading a command's arguments straight from a JSON body's text: the same
// arguments as the usual road, and nothing (so that the usual road answers)
// for any body that does not read cleanly that way.
#include <gtest/gtest.h>

#include "commands/args.hpp"
#include "commands/document_commands.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "file_struct/show_file.hpp"

namespace commands {
namespace {

using file_struct::ShowFile;
namespace json_io = file_struct::json_io;

// The record has two readers, one for each road: read_show_file for the parsed value and
// read_record_text for the text itself. Both must give the same ShowFile, or the answer would
// depend on which road a request took.
const ArgSpec kSpecs[] = {decoded_arg("showFile", read_show_file, read_record_text<ShowFile>),
                          optional_arg("pdfData", ArgType::Bytes), optional_arg("name", ArgType::Text)};

// The strings are chosen to need care in JSON: quotes, a letter outside ASCII, and a backslash
// followed by n that must not turn into a line break on the way.
std::string show_text() {
  ShowFile show;
  show.default_username = "Ann \"the\" SM";
  for (int i = 0; i < 3; ++i) {
    file_struct::CueState cue;
    // Only the last byte of the id differs, giving the three cues the ids 1, 2 and 3.
    cue.id.uuid.bytes[15] = static_cast<uint8_t>(i + 1);
    cue.cue_number = std::to_string(i + 1);
    cue.cue_notes = "Fade \u00e9 over " + std::to_string(i) + "\\n seconds";
    show.cues.push_back(std::move(cue));
  }
  return json_io::write_text(show);
}

TEST(ReadArgsFromText, ReadsWhatTheUsualRoadReads) {
  const std::string show = show_text();
  const std::string bodies[] = {
      R"({"showFile":)" + show + "}",
      R"( { "name" : "x\u00e9", "showFile" : )" + show + R"( , "pdfData" : [1, 2, 255], "extra": {"a": [null]} } )",
      R"({"show\u0046ile":)" + show + R"(,"pdfData":null})",
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.substr(0, 60));
    auto from_text = read_args_from_text("cmd", kSpecs, body);
    ASSERT_TRUE(from_text.has_value());
    CommandPayload payload = Json::parse(body);
    auto usual = read_args("cmd", kSpecs, payload);
    ASSERT_TRUE(usual.has_value()) << usual.error();
    auto read = from_text->take_decoded<ShowFile>("showFile");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, *usual->take_decoded<ShowFile>("showFile"));
    // Writing the record again must give the very text it was read from, which also catches a loss
    // that both roads share.
    EXPECT_EQ(json_io::write_text(*read), show);
    EXPECT_EQ(from_text->take_optional_bytes("pdfData"), usual->take_optional_bytes("pdfData"));
    EXPECT_EQ(from_text->optional_text("name"), usual->optional_text("name"));
    EXPECT_FALSE(from_text->has("extra"));
  }
}

// The result carries no reason to check, only the absence of arguments; the error text a page sees
// comes from read_args. Doubtful bodies are thus turned down here and not half read.
TEST(ReadArgsFromText, LeavesToTheUsualRoadWhatDoesNotReadCleanly) {
  const std::string show = show_text();
  // Cuts the closing brace and adds a second cues member. This counts on write_text ending in that
  // brace: with a line break after it, the body would be refused for broken syntax instead of the
  // repeated key.
  const std::string with_repeated_key = show.substr(0, show.size() - 1) + R"(,"cues":[]})";
  const std::pair<const char*, std::string> bodies[] = {
      {"the record given twice", R"({"showFile":)" + show + R"(,"showFile":)" + show + "}"},
      {"another key given twice", R"({"name":"a","showFile":)" + show + R"(,"name":"b"})"},
      {"a key given twice inside the record", R"({"showFile":)" + with_repeated_key + "}"},
      {"a record that does not fit", R"({"showFile":{"cues":7}})"},
      {"the record null", R"({"showFile":null})"},
      {"the record missing", R"({"pdfData":[1]})"},
      {"another argument that does not fit", R"({"showFile":)" + show + R"(,"pdfData":[256]})"},
      {"not an object", "[" + show + "]"},
      {"text after the object", R"({"showFile":)" + show + "} x"},
      {"cut short", R"({"showFile":)" + show.substr(0, show.size() / 2)},
      {"invalid UTF-8", R"({"name":")" + std::string("\xff") + R"(","showFile":)" + show + "}"},
  };
  for (const auto& [what, body] : bodies) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(read_args_from_text("cmd", kSpecs, body).has_value());
  }
}

}  // namespace
}  // namespace commands
