// Identifiers: every accepted UUID form reads as the same id, which is
// always written in the canonical lower-case form.
#include <gtest/gtest.h>

#include "file_struct/cue_category.hpp"
#include "file_struct/json_io/json_io.hpp"

namespace file_struct {
namespace {

// The parameter is the bare id text. The test adds the JSON quotes, so a form listed for it must
// need no escaping.
class UuidForms : public ::testing::TestWithParam<std::string> {};

TEST_P(UuidForms, ReadAsTheLightingCategory) {
  // Going through JSON text exercises the string reader as well as the UUID parser.
  auto id = json_io::read_text<CueCategoryId>("\"" + GetParam() + "\"");
  ASSERT_TRUE(id) << id.error().text();
  EXPECT_EQ(*id, fixed_ids::lighting);
  EXPECT_EQ(id->to_string(), "00000000-0000-4000-8000-000000000101");
  EXPECT_EQ(json_io::write_text(*id), "\"00000000-0000-4000-8000-000000000101\"");
}

// The forms differ in hyphens, braces and the letter case of the urn:uuid: prefix, while the 32
// digits stay the same, so one expected id serves them.
INSTANTIATE_TEST_SUITE_P(AllForms, UuidForms,
                         ::testing::Values("00000000-0000-4000-8000-000000000101",
                                           "00000000-0000-4000-8000-000000000101", "00000000000040008000000000000101",
                                           "{00000000-0000-4000-8000-000000000101}",
                                           "urn:uuid:00000000-0000-4000-8000-000000000101",
                                           "URN:UUID:00000000-0000-4000-8000-000000000101",
                                           "UrN:uUiD:00000000-0000-4000-8000-000000000101"));

// The lighting id holds no letters, so the case of the hex digits needs a value of its own.
TEST(Uuid, UpperCaseDigitsReadAsTheSameId) {
  auto upper = Uuid::parse("ABCDEF00-0000-4000-8000-0000000000FF");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->to_string(), "abcdef00-0000-4000-8000-0000000000ff");
}

// The reason leaves out the "UUID parsing failed: " prefix, which the test puts in front.
struct BadUuid {
  std::string text;
  std::string reason;
};

class BadUuids : public ::testing::TestWithParam<BadUuid> {};

TEST_P(BadUuids, FailWithTheParsersReason) {
  // The value is built directly instead of parsed from text, so the message carries no place.
  auto id = json_io::read_value<CueId>(nlohmann::ordered_json(GetParam().text));
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().message, "UUID parsing failed: " + GetParam().reason);
}

// Characters are counted from 1 but groups from 0: `g` is the last of 36 characters and is
// reported at 36, while the short first group is group 0. A misspelt prefix such as urn:uuit: is
// not taken as a prefix, so its first letter is the bad character.
INSTANTIATE_TEST_SUITE_P(
    Table, BadUuids,
    ::testing::Values(BadUuid{"00000000-0000-4000-8000-00000000010g", "invalid character: found `g` at 36"},
                      BadUuid{"0000000000004000800000000000010x", "invalid character: found `x` at 32"},
                      BadUuid{"00000000-0000-4000-8000-0000-00000101", "invalid group count: expected 5, found 6"},
                      BadUuid{"0000000-00000-4000-8000-000000000101", "invalid group length in group 0: expected 8, found 7"},
                      BadUuid{"abc", "invalid length: found 3"}, BadUuid{"", "invalid length: found 0"},
                      BadUuid{"(00000000-0000-4000-8000-000000000101)", "invalid character: found `(` at 1"},
                      BadUuid{"urn:uuit:00000000-0000-4000-8000-000000000101", "invalid character: found `u` at 1"}));

TEST(Uuid, ANonStringNamesTheExpectedForm) {
  auto id = json_io::read_value<CueId>(nlohmann::ordered_json(5));
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().message, "invalid type: integer `5`, expected a formatted UUID string");
}

// The id c ends in zeros but starts with a greater digit, so it sorts last only when the leading
// digits weigh most.
TEST(Uuid, IdsOrderLikeTheirTexts) {
  const auto a = CueId::from_literal("00000000-0000-4000-8000-000000000101");
  const auto b = CueId::from_literal("00000000-0000-4000-8000-000000000102");
  const auto c = CueId::from_literal("10000000-0000-4000-8000-000000000000");
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(std::hash<CueId>{}(a), std::hash<CueId>{}(CueId::from_literal(a.to_string())));
}

// Keys are compared as ids, not as texts: the hyphenated and the plain spelling meet in one entry,
// and "skipped", read second, replaces "hidden".
TEST(Uuid, MapKeysInTwoFormsOfOneIdKeepTheLaterEntry) {
  auto map = json_io::read_text<CueCategoryVisibilityMap>(
      R"({"00000000-0000-4000-8000-000000000101":"hidden","00000000000040008000000000000101":"skipped"})");
  ASSERT_TRUE(map);
  ASSERT_EQ(map->size(), 1u);
  EXPECT_EQ(map->at(fixed_ids::lighting), CueCategoryVisibility::skipped);
}

}  // namespace
}  // namespace file_struct
