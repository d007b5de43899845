/*
 * Pins the exact text the log shows for OSC arguments and whole messages. A table pairs typed
 * arguments with their expected text, and the message cases then check how the address and the
 * formatted arguments are joined.
 */
#include "osc/osc_text.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace osc {
namespace {

TEST(OscText, ArgumentsReadAsTheLogShowsThem) {
  // Numbers come out in their shortest form without an exponent, so 2.0f reads like the integer 2.
  // In strings, valid UTF-8 such as the accented e stays, control characters and the right-to-left
  // override become escapes, and the invalid byte 0xff becomes U+FFFD. The NUL case passes its
  // length, since a plain literal would end at the NUL.
  const std::vector<std::pair<Arg, std::string>> cases = {
      {Arg(1), "1"},
      {Arg(-5), "-5"},
      {Arg(std::int64_t{-9000000000}), "-9000000000"},
      {Arg(2.0f), "2"},
      {Arg(0.5f), "0.5"},
      {Arg(0.1f), "0.1"},
      {Arg(-0.0f), "-0"},
      {Arg(1e20f), "100000000000000000000"},
      {Arg(1.5e-7f), "0.00000015"},
      {Arg(std::numeric_limits<float>::quiet_NaN()), "NaN"},
      {Arg(std::numeric_limits<float>::infinity()), "inf"},
      {Arg(-std::numeric_limits<double>::infinity()), "-inf"},
      {Arg(0.1), "0.1"},
      {Arg(123456.789), "123456.789"},
      {Arg("LX 1"), "\"LX 1\""},
      {Arg("say \"hi\" \\ back"), "\"say \\\"hi\\\" \\\\ back\""},
      {Arg("tab\tcr\rnl\n"), "\"tab\\tcr\\rnl\\n\""},
      {Arg(std::string("nul\0", 4)), "\"nul\\0\""},
      {Arg("bell\x07 del\x7f"), "\"bell\\u{7} del\\u{7f}\""},
      {Arg(" ~\x1f"), "\" ~\\u{1f}\""},
      {Arg("\"\""), "\"\\\"\\\"\""},
      {Arg("{\"id\":\"a\"}"), "\"{\\\"id\\\":\\\"a\\\"}\""},
      {Arg("caf\xc3\xa9"), "\"caf\xc3\xa9\""},
      {Arg("rtl\xe2\x80\xae"), "\"rtl\\u{202e}\""},
      {Arg("bad\xff"), "\"bad\xef\xbf\xbd\""},
      {Arg(Char{U'x'}), "x"},
      {Arg(true), "true"},
      {Arg(false), "false"},
      {Arg(Nil{}), "Nil"},
      {Arg(Infinitum{}), "Inf"},
      {Arg(Blob{{1, 2, 3}}), "Blob(3 bytes)"},
      {Arg(TimeTag{5, 6}), "Time(5, 6)"},
      {Arg(Rgba{1, 2, 3, 4}), "Color(1, 2, 3, 4)"},
      {Arg(Midi{0, 144, 60, 127}), "MIDI(0, 144, 60, 127)"},
      {Arg(Array{{1, "a", Array{{}}}}), "Array(1, \"a\", Array())"},
  };
  for (const auto& [arg, expected] : cases) EXPECT_EQ(format_osc_arg(arg), expected);
}

TEST(OscText, MessagesShowTheAddressThenTheArguments) {
  // Arguments are joined by a comma and a space, the address only by a space; without arguments
  // nothing follows the address.
  EXPECT_EQ(format_osc_message({"/orvelle/test", {1, "LX 1", 0.5f}}), "/orvelle/test 1, \"LX 1\", 0.5");
  EXPECT_EQ(format_osc_message({"/orvelle/go", {}}), "/orvelle/go");
  // An address that would not print as itself is shown quoted and escaped.
  EXPECT_EQ(format_osc_message({"/a\nb", {}}), "\"/a\\nb\"");
}

}  // namespace
}  // namespace osc
