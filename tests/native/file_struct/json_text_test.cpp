// Reading JSON text: syntax errors with their places, the nesting limit,
// numbers keeping their kind, and keys given twice.
#include <gtest/gtest.h>

#include <string>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/show_file.hpp"

namespace file_struct {
namespace {

using json_io::parse_json_text;

struct SyntaxCase {
  std::string text;
  std::string error;  // with its place
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SyntaxCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const SyntaxCase& c, std::ostream* out) { *out << c.text; }

class SyntaxErrors : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(SyntaxErrors, NameTheFaultAndItsPlace) {
  auto parsed = parse_json_text(GetParam().text);
  ASSERT_FALSE(parsed);
  // Comparing text() rather than message makes the line and column part of the check.
  EXPECT_EQ(parsed.error().text(), GetParam().error);
}

// Columns count from 1. Input that ends too soon is placed at the last character read, so "[1,2"
// gives column 4 and empty text gives column 0. An unexpected character is placed at itself: in
// {"a" 1} the digit stands at column 6. A line break starts a new line, with its columns counted
// afresh.
INSTANTIATE_TEST_SUITE_P(
    Table, SyntaxErrors,
    ::testing::Values(SyntaxCase{"", "EOF while parsing a value at line 1 column 0"},
                      SyntaxCase{"  \n  ", "EOF while parsing a value at line 2 column 2"},
                      SyntaxCase{"[1,2", "EOF while parsing a list at line 1 column 4"},
                      SyntaxCase{"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
                      SyntaxCase{"\"abc", "EOF while parsing a string at line 1 column 4"},
                      SyntaxCase{"{\"a\" 1}", "expected `:` at line 1 column 6"},
                      SyntaxCase{"[1 2]", "expected `,` or `]` at line 1 column 4"},
                      SyntaxCase{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
                      SyntaxCase{"trux", "expected ident at line 1 column 4"},
                      SyntaxCase{"[,]", "expected value at line 1 column 2"},
                      SyntaxCase{"\"\\q\"", "invalid escape at line 1 column 3"},
                      SyntaxCase{"01", "invalid number at line 1 column 2"},
                      SyntaxCase{"-", "EOF while parsing a value at line 1 column 1"},
                      SyntaxCase{"1.", "EOF while parsing a value at line 1 column 2"},
                      SyntaxCase{"1.e5", "invalid number at line 1 column 3"},
                      SyntaxCase{"1e400", "number out of range at line 1 column 5"},
                      SyntaxCase{"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
                      SyntaxCase{"\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
                      SyntaxCase{"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
                      SyntaxCase{"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
                      SyntaxCase{"\"\\u12zz\"", "invalid escape at line 1 column 6"},
                      SyntaxCase{"\"a\tb\"",
                                 "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
                      SyntaxCase{"{1:2}", "key must be a string at line 1 column 2"},
                      SyntaxCase{"[1,]", "trailing comma at line 1 column 4"},
                      SyntaxCase{"{\"a\":1,}", "trailing comma at line 1 column 8"},
                      SyntaxCase{"{\"a\":1}\n x", "trailing characters at line 2 column 2"},
                      SyntaxCase{"\"\xff\"", "invalid unicode code point at line 1 column 2"},
                      SyntaxCase{"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"}));

TEST(JsonText, NumbersKeepTheirKind) {
  // The line break inside the raw string is plain JSON whitespace between two elements.
  auto parsed = parse_json_text(R"([0, 18446744073709551615, -1, -9223372036854775808, 1.0, 2e3, -0,
                                     18446744073709551616, -9223372036854775809])");
  ASSERT_TRUE(parsed) << parsed.error().text();
  const auto& a = *parsed;
  EXPECT_TRUE(a[0].is_number_unsigned());
  EXPECT_EQ(a[1].get<uint64_t>(), UINT64_MAX);
  // In nlohmann::json is_number_integer() is also true for unsigned values, so the second test is
  // what shows that -1 is held as signed.
  EXPECT_TRUE(a[2].is_number_integer() && !a[2].is_number_unsigned());
  EXPECT_EQ(a[3].get<int64_t>(), INT64_MIN);
  EXPECT_TRUE(a[4].is_number_float());
  EXPECT_TRUE(a[5].is_number_float());
  // -0 and integers beyond both integer ranges are held as floats.
  EXPECT_TRUE(a[6].is_number_float());
  // This is 2 to the power 64, one more than UINT64_MAX. The next element is one less than
  // INT64_MIN.
  EXPECT_TRUE(a[7].is_number_float());
  EXPECT_TRUE(a[8].is_number_float());
}

// The surrogate pair d83d de00 joins into the code point 1F600, which is the four bytes f0 9f 98
// 80 in UTF-8. The escaped and the literal é must both give c3 a9.
TEST(JsonText, StringsAreUnescaped) {
  auto parsed = parse_json_text(R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\ud83d\ude00", "é"])");
  ASSERT_TRUE(parsed) << parsed.error().text();
  EXPECT_EQ((*parsed)[0].get<std::string>(), "a\"b\\c/d\b\f\n\r\t");
  EXPECT_EQ((*parsed)[1].get<std::string>(), "\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ((*parsed)[2].get<std::string>(), "\xc3\xa9");
}

// The value 3 comes from the second "a", but the key keeps its position ahead of "b".
TEST(JsonText, TheLastOfTwoEqualKeysWinsAtTheFirstPlace) {
  auto parsed = parse_json_text(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->dump(), R"({"a":3,"b":2})");
}

// An ordered_json object finds a key by walking its entries, so a plain lookup for each of these
// keys would take time growing with the square of their number.
TEST(JsonText, ManyKeysInOneObjectStayLinear) {
  std::string text = "{";
  // Indexes from 150000 to 199999 wrap round and repeat the keys "0" to "49999", so 200000 entries
  // leave 150000 keys.
  for (int i = 0; i < 200000; ++i) text += (i ? ",\"" : "\"") + std::to_string(i % 150000) + "\":" + std::to_string(i);
  text += "}";
  auto parsed = parse_json_text(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->size(), 150000u);
  // Key "0" is written at index 0 and again at index 150000, and the later value stays.
  EXPECT_EQ((*parsed)["0"].get<int>(), 150000);
}

// A depth of 2 gives [[]], so the opening bracket at column n is the one that reaches depth n.
std::string nested_arrays(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

// The 128th opening bracket is refused as soon as it is met, hence column 128; 127 levels still
// read.
TEST(JsonText, NestingStopsAtTheLimit) {
  EXPECT_TRUE(parse_json_text(nested_arrays(127)));
  auto too_deep = parse_json_text(nested_arrays(128));
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error().text(), "recursion limit exceeded at line 1 column 128");
}

// Two million brackets would overflow the stack of a reader that recurses without a bound. The
// same input goes through the value parser, which stops at its limit, and through the skipping of
// an unknown key, which runs on to the end of the text and finds the list unclosed.
TEST(JsonText, HostileNestingFailsWithoutExhaustingTheStack) {
  const std::string open_only(2'000'000, '[');
  auto parsed = parse_json_text(open_only);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().message, "recursion limit exceeded");
  // Skipped values have no limit of their own, and still cost no stack.
  auto show = json_io::read_text<ShowFile>("{\"x\":" + open_only);
  ASSERT_FALSE(show);
  EXPECT_EQ(show.error().message, "EOF while parsing a list");
}

// The key independantNumbersForCueCategories must keep this spelling, because it is the one the
// reader looks for.
const std::string kSettings =
    R"({"cueScale":1,"cueDestinationScale":1,"independantNumbersForCueCategories":true,"networkDestinations":[],"timers":[]})";

TEST(JsonText, AnUnknownKeyIsSkippedWithoutTheLimitButAReadValueIsNot) {
  // 300 levels are well past the 127 that a read value may have, so a limit applied while skipping
  // "x" would show up here.
  const std::string deep = nested_arrays(300);
  EXPECT_TRUE(json_io::read_text<ShowFile>(R"({"x":)" + deep + R"(,"cues":[],"settings":)" + kSettings + "}"));
  // The cue destination and the view settings are taken whole before they
  // are read: nesting inside them counts.
  const std::string cue_id = R"("00000000-0000-4000-8000-000000000101")";
  // The last two braces close the cue destination and then the cue itself.
  const std::string cue = R"({"id":)" + cue_id + R"(,"cueNumber":"1","cueCategory":)" + cue_id +
                          R"(,"cuePosition":[1,2,3],"cueDescription":"","cueDestination":{"a":)" + deep + "}}";
  auto read = json_io::read_text<ShowFile>(R"({"cues":[)" + cue + R"(],"settings":)" + kSettings + "}");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "recursion limit exceeded");
}

TEST(JsonText, ErrorsArePlacedWhereTheReaderNoticedThem) {
  auto missing = json_io::read_text<ShowFile>("{\n  \"cueCategories\": []\n}");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "missing field `cues` at line 3 column 1");
  auto repeated = json_io::read_text<ShowFile>(R"({"cues":[],"cues":[]})");
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error().text(), "duplicate field `cues` at line 1 column 17");
  auto trailing = json_io::read_text<ShowFile>(R"({"cues":[],"settings":)" + kSettings + "} x");
  ASSERT_FALSE(trailing);
  // The text before the settings takes 22 characters; the closing brace, the blank and the x make
  // 25, and the length of the settings comes on top.
  EXPECT_EQ(trailing.error().text(), "trailing characters at line 1 column " + std::to_string(25 + kSettings.size()));
  EXPECT_TRUE(json_io::read_text<ShowFile>(R"({"cues":[],"settings":)" + kSettings + "} \n\n "));
}

// The view settings are first collected as a whole value, so the bad zoom level is noticed only
// after their closing brace. That brace is the last character but one of the text, hence size() -
// 1 and not the column of "x".
TEST(JsonText, AnErrorInsideATolerantValueIsPlacedBehindIt) {
  const std::string text = R"({"disableHorizontalSnapping":true,"disableVerticalSnapping":true,"viewSettings":{"zoomLevel":"x"}})";
  auto read = json_io::read_text<UserSettings>(text);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(), R"(invalid type: string "x", expected f64 at line 1 column )" +
                                     std::to_string(text.size() - 1));
}

}  // namespace
}  // namespace file_struct
