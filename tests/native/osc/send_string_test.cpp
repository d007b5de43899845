/*
 * Checks how a typed line becomes an OSC message: the first token is the address, and the others
 * become integers, floats or strings by their form. A table holds the accepted lines, and a last
 * test the lines without any token.
 */
#include "osc/send_string.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace osc {
namespace {

struct Case {
  std::string text;
  Message expected;
};

// NaN never equals itself; compare what the argument is instead.
bool same_args(const Arg& a, const Arg& b) {
  const auto* fa = std::get_if<float>(&a.value);
  const auto* fb = std::get_if<float>(&b.value);
  // If only one side is NaN, the comparison ends as unequal, here or in the plain one below.
  if (fa && fb && std::isnan(*fa)) return std::isnan(*fb) && std::signbit(*fa) == std::signbit(*fb);
  return a == b;
}

TEST(SendString, TokensBecomeTheAddressAndTypedArguments) {
  const float inf = std::numeric_limits<float>::infinity();
  // Quotes group words but do not force a string: "42" in quotes is still the integer. 2147483648
  // is one past the 32-bit range and becomes a float, 1e39 overflows to infinity and 1e-50 to
  // zero. Three quotes in a row give two empty strings, a closed pair and then one left open.
  const std::vector<Case> cases = {
      {"/cue/go 1 2.5 \"LX 1\"", {"/cue/go", {1, 2.5f, "LX 1"}}},
      {"/cue/go 1 2.5 \xe2\x80\x9cLX 1\xe2\x80\x9d", {"/cue/go", {1, 2.5f, "LX 1"}}},
      {"/a \xe2\x80\x9eLX 1\xe2\x80\x9f", {"/a", {"LX 1"}}},
      {"/a \xe2\x80\x98it\xe2\x80\x99", {"/a", {"'it'"}}},
      {"/a -0 +7 -2147483648 2147483647", {"/a", {0, 7, std::numeric_limits<std::int32_t>::min(), 2147483647}}},
      {"/a 2147483648 1e3 .5 5. -1.5E-1", {"/a", {2147483648.0f, 1000.0f, 0.5f, 5.0f, -0.15f}}},
      {"/a inf -Infinity NaN 1e39 1e-50", {"/a", {inf, -inf, std::numeric_limits<float>::quiet_NaN(), inf, 0.0f}}},
      {"/a nan(1) 1e 0x10 1_000 - +", {"/a", {"nan(1)", "1e", "0x10", "1_000", "-", "+"}}},
      {"/a \"42\" \"\" \"\"\"", {"/a", {42, "", "", ""}}},
      {"/a a\"b c\"d", {"/a", {"a\"b", "c\"d"}}},
      {"/a \"unterminated rest", {"/a", {"unterminated", "rest"}}},
      {"/a 'single quoted'", {"/a", {"'single", "quoted'"}}},
      {"/a \"two\nlines\"", {"/a", {"two\nlines"}}},
      {"  /a\t1\xc2\xa0" "2\xe3\x80\x80" "3  ", {"/a", {1, 2, 3}}},
      {"cue/go", {"cue/go", {}}},
      {"\"/quoted address\" x", {"/quoted address", {"x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_osc_arguments(c.text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->address, c.expected.address);
    // Stops the test on a different count, because the loop indexes the parsed arguments by the
    // expected size.
    ASSERT_EQ(parsed->args.size(), c.expected.args.size());
    for (std::size_t i = 0; i < c.expected.args.size(); ++i)
      EXPECT_TRUE(same_args(parsed->args[i], c.expected.args[i])) << "argument " << i;
  }
}

TEST(SendString, TextWithoutTokensIsRefused) {
  // The last text is U+3000, the ideographic space, which separates tokens just as a blank does.
  for (const std::string text : {"", "   ", "\t\n", "\xe3\x80\x80"}) {
    auto parsed = parse_osc_arguments(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "Invalid OSC, message cannot be empty");
  }
}

}  // namespace
}  // namespace osc
