// Shared helpers: base64, UTF-8 validation and float text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "util/base64.hpp"
#include "util/float_text.hpp"
#include "util/utf8.hpp"

namespace util {
namespace {

// Pins the exact results of the base64, UTF-8 and number-text helpers, so that a changed byte,
// error message or rounding shows as a failed comparison. Fixed inputs state the expected output,
// while two loops send random bytes and random float bit patterns out to text and back. Both
// generators have constant seeds, so a failure repeats on the next run. The two parameterized
// suites take their rows from the table below each of them.
std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(base64_encode(bytes_of("")), "");
  EXPECT_EQ(base64_encode(bytes_of("f")), "Zg==");
  EXPECT_EQ(base64_encode(bytes_of("fo")), "Zm8=");
  EXPECT_EQ(base64_encode(bytes_of("foo")), "Zm9v");
  EXPECT_EQ(base64_encode(bytes_of("foob")), "Zm9vYg==");
  // The 16 bits split into 62, 63 and 60 (the last four bits, 1111, filled up with two zeros),
  // giving "+", "/" and "8"; the first two are where the standard alphabet differs from the
  // URL-safe one.
  EXPECT_EQ(base64_encode(std::vector<uint8_t>{0xfb, 0xff}), "+/8=");
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
  std::mt19937 random(7);
  // Lengths 0 to 299 cover each remainder modulo 3, and so no padding, two "=" and one "=" in
  // turn.
  for (size_t length = 0; length < 300; ++length) {
    std::vector<uint8_t> bytes(length);
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
    auto decoded = base64_decode(base64_encode(bytes));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, bytes);
  }
}

struct BadBase64 {
  std::string text;
  std::string error;
};

class Base64Strictness : public ::testing::TestWithParam<BadBase64> {};

TEST_P(Base64Strictness, RefusesWhatIsNotCanonical) {
  auto decoded = base64_decode(GetParam().text);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), GetParam().error);
}

// A length of one more than a multiple of four is reported before a bad symbol: "Zm9v\nYg==" has
// nine characters and fails on length, while "Zm9\nYg==" has eight and fails on the line feed at
// offset 3. The last symbol must leave its unused bits zero: "h" is 33, binary 100001, and only
// its top two bits belong to the byte, so "Zh==" is refused where "Zg==" is canonical.
INSTANTIATE_TEST_SUITE_P(Table, Base64Strictness,
                         ::testing::Values(BadBase64{"Zg", "Invalid padding"}, BadBase64{"Zm8", "Invalid padding"},
                                           BadBase64{"Zm9vY", "Invalid input length"},
                                           BadBase64{"Zg=", "Invalid padding"}, BadBase64{"Z===", "Invalid padding"},
                                           BadBase64{"Zg==Zg==", "Invalid padding"},
                                           BadBase64{"Zm9v\nYg==", "Invalid input length"},
                                           BadBase64{"Zm9\nYg==", "Invalid symbol 10, offset 3."},
                                           BadBase64{"Zh==", "Invalid last symbol 104, offset 1."},
                                           BadBase64{"Zm9=", "Invalid last symbol 57, offset 2."},
                                           BadBase64{"Zm-v", "Invalid symbol 45, offset 2."},
                                           BadBase64{"Zm9v Yg==", "Invalid input length"}));

TEST(Utf8, AcceptsValidAndRefusesInvalidSequences) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("plain ascii text that is longer than eight bytes"));
  EXPECT_TRUE(is_valid_utf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xff"));
  EXPECT_FALSE(is_valid_utf8("\xc0\xaf"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(is_valid_utf8("abcdefgh\xe2\x82"));  // cut short
}

TEST(Utf8, CutsAfterCodePointsNotBytes) {
  EXPECT_EQ(utf8_prefix("ABCDEFGH", 6), "ABCDEF");
  // Three code points of 2, 2 and 4 bytes make a prefix of 8 bytes.
  EXPECT_EQ(utf8_prefix("\xc3\x84\xc3\x96\xf0\x9f\x8e\xad" "xyz", 3), "\xc3\x84\xc3\x96\xf0\x9f\x8e\xad");
  EXPECT_EQ(utf8_prefix("ab", 6), "ab");
  EXPECT_EQ(utf8_prefix("\xff\xfe\xc3\x84", 2), "\xff\xfe");  // an invalid byte counts as one
}

TEST(Utf8, TrimsUnicodeWhiteSpaceButNoOtherByte) {
  EXPECT_EQ(trim_white_space("  Ann\t\n"), "Ann");
  // The literal is split before "Ann" because a hex escape takes in the hex digits that follow it,
  // and "A" is one.
  EXPECT_EQ(trim_white_space("\xc2\xa0\xe3\x80\x80" "Ann\xe2\x80\xa8"), "Ann");  // NBSP, ideographic space, LS
  EXPECT_EQ(trim_white_space(" A n "), "A n");
  EXPECT_EQ(trim_white_space("\x85" "Ann\x85"), "\x85" "Ann\x85");  // a lone byte 0x85 is no NEL
  EXPECT_TRUE(is_blank(" \t\xc2\x85"));
  EXPECT_TRUE(is_blank(""));
  EXPECT_FALSE(is_blank(" \xe2\x80\x8b "));  // a zero-width space is no white space
}

struct FloatText {
  double value;
  bool single;
  std::string json;
};

class JsonNumbers : public ::testing::TestWithParam<FloatText> {};

TEST_P(JsonNumbers, AreTheShortestTextThatReadsBack) {
  std::string out;
  if (GetParam().single) {
    append_json_number(out, static_cast<float>(GetParam().value));
  } else {
    append_json_number(out, GetParam().value);
  }
  EXPECT_EQ(out, GetParam().json);
}

// The shortest text depends on the type: the float nearest 0.1 needs only "0.1", but the same
// value widened to double takes "0.10000000149011612". Infinity has no JSON number and becomes
// null.
INSTANTIATE_TEST_SUITE_P(Table, JsonNumbers,
                         ::testing::Values(FloatText{0.1, true, "0.1"}, FloatText{330, true, "330.0"},
                                           FloatText{0, true, "0.0"}, FloatText{-0.0, true, "-0.0"},
                                           FloatText{-12.5, true, "-12.5"}, FloatText{1e20, true, "1e20"},
                                           FloatText{1.5e-7, true, "1.5e-7"}, FloatText{0.001, true, "0.001"},
                                           FloatText{16777216, true, "16777216.0"},
                                           FloatText{0.1, false, "0.1"}, FloatText{1.0, false, "1.0"},
                                           FloatText{0.30000000000000004, false, "0.30000000000000004"},
                                           FloatText{1e300, false, "1e300"},
                                           FloatText{static_cast<double>(0.1f), false, "0.10000000149011612"},
                                           FloatText{std::numeric_limits<double>::infinity(), false, "null"}));

TEST(JsonNumbers, EveryFloatRoundTripsThroughItsText) {
  std::mt19937 random(11);
  for (int i = 0; i < 20000; ++i) {
    uint32_t bits = static_cast<uint32_t>(random());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    std::string text;
    append_json_number(text, value);
    double back;
    ASSERT_TRUE(parse_json_double(text, back));
    // The text is the shortest for a float, so the double read back matches only after narrowing.
    // 0.0 equals -0.0 here; the sign of zero is checked by the table above.
    EXPECT_EQ(static_cast<float>(back), value) << text;
  }
}

// 1e-7 is written out in full, where append_json_number gives 1.5e-7 an exponent, and infinity is
// "inf" instead of null.
TEST(PlainDecimal, NeverUsesAnExponent) {
  EXPECT_EQ(plain_decimal(3), "3.0");
  EXPECT_EQ(plain_decimal(1.5), "1.5");
  EXPECT_EQ(plain_decimal(1700000000000.0), "1700000000000.0");
  EXPECT_EQ(plain_decimal(1e-7), "0.0000001");
  EXPECT_EQ(plain_decimal(-0.0), "-0.0");
  EXPECT_EQ(plain_decimal(std::numeric_limits<double>::infinity()), "inf");
}

}  // namespace
}  // namespace util
