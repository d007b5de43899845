/*
 * Checks the OSC encoder and decoder against fixed byte sequences, against each other and against
 * liblo. A shared table of packets and their hex bytes is run in both directions, while separate
 * tables hold malformed input with the expected decode error and messages that the encoder must
 * refuse. Further tests build packets at and just beyond the nesting limit and check the order in
 * which bundles are flattened. The liblo test runs the oscsend command, so it needs that program
 * to be installed.
 */
#include "osc/osc_codec.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "osc_test_support.hpp"

namespace osc {
namespace {

using testing_support::hex;

struct EncodingCase {
  std::string name;
  Packet packet;
  std::string bytes;  // hex, spaces ignored
};

// Lets the tables write arguments as plain literals; without any, the message has an empty list.
Message msg(std::string address, std::vector<Arg> args = {}) { return Message{std::move(address), std::move(args)}; }

// Every type tag, the padding of strings and blobs, arrays and bundles.
const std::vector<EncodingCase>& encoding_cases() {
  // OSC pads to four bytes, and a string always ends in at least one NUL, so "/abc" takes eight
  // bytes. Array brackets appear only among the type tags: the array case has the tags ",[is]i",
  // followed by the data for 1, "x" and 2 with nothing in between. Each bundle element is preceded
  // by its size. In the nested bundle that is 0x1c, or 28: a 16-byte header, a 4-byte size and an
  // 8-byte message.
  static const std::vector<EncodingCase> cases = {
      {"no arguments", msg("/a"), "2f610000 2c000000"},
      {"address of four characters takes a whole NUL word", msg("/abc"), "2f616263 00000000 2c000000"},
      {"int32", msg("/a", {1}), "2f610000 2c690000 00000001"},
      {"negative int32", msg("/a", {-2}), "2f610000 2c690000 fffffffe"},
      {"float", msg("/a", {2.5f}), "2f610000 2c660000 40200000"},
      {"string", msg("/a", {"hi"}), "2f610000 2c730000 68690000"},
      {"string of four characters", msg("/a", {"abcd"}), "2f610000 2c730000 61626364 00000000"},
      {"empty string", msg("/a", {""}), "2f610000 2c730000 00000000"},
      {"blob padded to four", msg("/a", {Blob{{1, 2, 3}}}), "2f610000 2c620000 00000003 01020300"},
      {"empty blob", msg("/a", {Blob{}}), "2f610000 2c620000 00000000"},
      {"time tag", msg("/a", {TimeTag{0x01020304, 0x05060708}}), "2f610000 2c740000 01020304 05060708"},
      {"int64", msg("/a", {std::int64_t{5}}), "2f610000 2c680000 00000000 00000005"},
      {"double", msg("/a", {1.5}), "2f610000 2c640000 3ff80000 00000000"},
      {"char", msg("/a", {Char{U'x'}}), "2f610000 2c630000 00000078"},
      {"colour", msg("/a", {Rgba{1, 2, 3, 4}}), "2f610000 2c720000 01020304"},
      {"MIDI", msg("/a", {Midi{0, 0x90, 60, 127}}), "2f610000 2c6d0000 00903c7f"},
      {"tags without data", msg("/a", {true, false, Nil{}, Infinitum{}}), "2f610000 2c54464e 49000000"},
      {"array", msg("/a", {Array{{1, "x"}}, 2}), "2f610000 2c5b6973 5d690000 00000001 78000000 00000002"},
      {"nested and empty arrays", msg("/a", {Array{{Array{}, Array{{3}}}}}), "2f610000 2c5b5b5d 5b695d5d 00000000 00000003"},
      {"bundle", Bundle{TimeTag{0, 1}, {msg("/a", {1})}},
       "2362756e 646c6500 00000000 00000001 0000000c 2f610000 2c690000 00000001"},
      {"nested bundle", Bundle{TimeTag{0, 1}, {Bundle{TimeTag{2, 3}, {msg("/b")}}}},
       "2362756e 646c6500 00000000 00000001 0000001c 2362756e 646c6500 00000002 00000003 00000008 2f620000 "
       "2c000000"},
      {"empty bundle", Bundle{TimeTag{0, 1}, {}}, "2362756e 646c6500 00000000 00000001"},
  };
  return cases;
}

TEST(OscCodec, EncodesEachCaseByteForByteAndReadsItBack) {
  for (const auto& c : encoding_cases()) {
    SCOPED_TRACE(c.name);
    auto encoded = encode_packet(c.packet);
    ASSERT_TRUE(encoded) << text(encoded.error());
    EXPECT_EQ(*encoded, hex(c.bytes));
    // Decoding starts from the table's bytes and not from the encoder's output, so a mistake made
    // alike on both sides cannot cancel out.
    auto decoded = decode_packet(hex(c.bytes));
    ASSERT_TRUE(decoded) << text(decoded.error());
    EXPECT_EQ(*decoded, c.packet);
  }
}

// Here the type tag string is missing altogether, not just empty. The encoder writes a lone comma
// for no arguments, so this form is covered only on the reading side.
TEST(OscCodec, ReadsAMessageWithoutTypeTagsAsOneWithoutArguments) {
  auto decoded = decode_packet(hex("2f610000"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, Packet(msg("/a")));
}

// Each case breaks one rule, and the decoder must name that rule, not merely fail.
struct HostileCase {
  std::string name;
  std::string bytes;
  DecodeError error;
};

TEST(OscCodec, RefusesMalformedPacketsWithTheRuleTheyBreak) {
  // Some cases also fix the order of the checks. An 18-byte bundle is refused for its alignment
  // before its cut-off element size is looked at, and an element of four 0xff bytes fails for its
  // missing NUL before its missing slash. A blob size is read as signed, so ffffffff is a bad
  // length, while 7fffffff is a valid number that exceeds the bytes left.
  const std::vector<HostileCase> cases = {
      {"empty", "", DecodeError::Empty},
      {"not a multiple of four", "2f6100", DecodeError::NotAligned},
      {"address without NUL", "2f616263", DecodeError::UnterminatedString},
      {"address padding not NUL", "2f610078", DecodeError::BadPadding},
      {"address without slash", "61626300", DecodeError::BadAddress},
      {"empty address", "00000000", DecodeError::BadAddress},
      {"type tags without comma", "2f610000 69000000", DecodeError::BadTypeTags},
      {"type tags without NUL", "2f610000 2c696969", DecodeError::UnterminatedString},
      {"unknown type tag", "2f610000 2c7a0000", DecodeError::UnknownTypeTag},
      {"symbol type tag", "2f610000 2c530000 78000000", DecodeError::UnknownTypeTag},
      {"int32 cut off", "2f610000 2c690000", DecodeError::Truncated},
      {"int64 cut off", "2f610000 2c680000 00000001", DecodeError::Truncated},
      {"string argument without NUL", "2f610000 2c730000 61626364", DecodeError::UnterminatedString},
      {"blob claims 2 GiB", "2f610000 2c620000 7fffffff 00000000", DecodeError::Truncated},
      {"blob claims one byte more", "2f610000 2c620000 00000005 01020304", DecodeError::Truncated},
      {"negative blob size", "2f610000 2c620000 ffffffff 00000000", DecodeError::BadLength},
      {"blob padding not NUL", "2f610000 2c620000 00000001 01ff0000", DecodeError::BadPadding},
      {"array never closed", "2f610000 2c5b6900 00000001", DecodeError::UnbalancedArray},
      {"array closed twice", "2f610000 2c5d0000", DecodeError::UnbalancedArray},
      {"char is a surrogate", "2f610000 2c630000 0000d800", DecodeError::BadChar},
      {"char beyond Unicode", "2f610000 2c630000 00110000", DecodeError::BadChar},
      {"bytes after the arguments", "2f610000 2c690000 00000001 00000002", DecodeError::TrailingBytes},
      {"bundle without time tag", "2362756e 646c6500", DecodeError::Truncated},
      {"bundle element claims more than is there", "2362756e 646c6500 00000000 00000001 00000100 2f610000",
       DecodeError::Truncated},
      {"bundle element size cut off", "2362756e 646c6500 00000000 00000001 0000", DecodeError::NotAligned},
      {"empty bundle element", "2362756e 646c6500 00000000 00000001 00000000", DecodeError::BadLength},
      {"bundle element not aligned", "2362756e 646c6500 00000000 00000001 00000003 2f610000",
       DecodeError::NotAligned},
      {"bundle element is garbage", "2362756e 646c6500 00000000 00000001 00000004 ffffffff", DecodeError::UnterminatedString},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_packet(hex(c.bytes));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), c.error) << text(decoded.error());
  }
}

// Bundles of bundles: `depth` bundle headers around one message.
Bytes nested_bundles(std::size_t depth) {
  // The innermost element is the eight-byte message "/a" without arguments.
  Bytes inner = hex("2f610000 2c000000");
  for (std::size_t i = 0; i < depth; ++i) {
    // Each round adds 20 bytes, a 16-byte bundle header and a 4-byte size, so the sizes written
    // are 8, 28, 48 and so on.
    Bytes outer = hex("2362756e 646c6500 00000000 00000001");
    const auto size = static_cast<std::uint32_t>(inner.size());
    // The size goes out with its highest byte first, as OSC requires: 28 becomes 00 00 00 1c.
    for (int shift : {24, 16, 8, 0}) outer.push_back(static_cast<std::uint8_t>(size >> shift));
    outer.insert(outer.end(), inner.begin(), inner.end());
    inner = std::move(outer);
  }
  return inner;
}

TEST(OscCodec, NestingIsBoundedOnBothSides) {
  // Exactly kMaxNesting bundles around a message are still accepted; one more is refused.
  EXPECT_TRUE(decode_packet(nested_bundles(kMaxNesting)));
  auto too_deep = decode_packet(nested_bundles(kMaxNesting + 1));
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error(), DecodeError::TooDeep);

  // Arrays nest through the type tags alone, so this packet needs no argument data to go one level
  // too deep.
  const std::string open(kMaxNesting + 1, '['), close(kMaxNesting + 1, ']');
  Bytes arrays = hex("2f610000");
  std::string tags = "," + open + close;
  arrays.insert(arrays.end(), tags.begin(), tags.end());
  // Adds one to four NULs, so the tag string is terminated even when its length is already a
  // multiple of four: 8 bytes grow to 12, and 11 also grow to 12.
  arrays.resize((arrays.size() + 4) & ~std::size_t{3}, 0);
  auto deep_arrays = decode_packet(arrays);
  ASSERT_FALSE(deep_arrays);
  EXPECT_EQ(deep_arrays.error(), DecodeError::TooDeep);

  // The empty array is the first level, so wrapping it kMaxNesting times gives one level more than
  // the limit.
  Arg deepest = Array{};
  for (std::size_t i = 0; i < kMaxNesting; ++i) deepest = Arg(Array{{deepest}});
  auto refused = encode_message(msg("/a", {deepest}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), EncodeError::TooDeep);
}

TEST(OscCodec, RefusesToEncodeWhatNoPeerCouldRead) {
  // The strings are built with an explicit length, because a plain literal would end at its
  // embedded NUL and the case would test nothing. 0xD800 is a surrogate, which is not a character
  // of its own.
  const std::vector<std::pair<Message, EncodeError>> cases = {
      {msg(std::string("/a\0b", 4)), EncodeError::NulInString},
      {msg("/a", {std::string("x\0y", 3)}), EncodeError::NulInString},
      {msg("/a", {Char{0xD800}}), EncodeError::BadChar},
  };
  for (const auto& [message, error] : cases) {
    auto encoded = encode_message(message);
    ASSERT_FALSE(encoded);
    EXPECT_EQ(encoded.error(), error);
  }
}

TEST(OscCodec, FlattensBundlesDepthFirstInOrder) {
  // An inner bundle is opened where it stands, so "/2" and "/3" come out before "/4", which
  // follows that bundle in the outer one.
  Packet packet = Bundle{TimeTag{}, {msg("/1"), Bundle{TimeTag{}, {msg("/2"), Bundle{TimeTag{}, {msg("/3")}}}}, msg("/4")}};
  std::vector<std::string> addresses;
  for (const auto& m : flatten(packet)) addresses.push_back(m.address);
  EXPECT_EQ(addresses, (std::vector<std::string>{"/1", "/2", "/3", "/4"}));
}

// liblo's encoder (through oscsend writing to standard output) and ours agree.
TEST(OscCodec, MatchesLibloByteForByte) {
  struct Case {
    std::string oscsend_args;
    Message message;
  };
  // The letters after the address are the types and the values follow. T, F and N carry no value,
  // so the third case supplies only the four MIDI bytes. The quotes around LX 1 make the shell
  // pass it as one argument.
  const std::vector<Case> cases = {
      {"/cue/go ifs 1 2.5 'LX 1'", msg("/cue/go", {1, 2.5f, "LX 1"})},
      {"/a hdc 5 1.5 x", msg("/a", {std::int64_t{5}, 1.5, Char{U'x'}})},
      {"/a mTFN 01020304", msg("/a", {Midi{1, 2, 3, 4}, true, false, Nil{}})},
      {"/a/b/c", msg("/a/b/c")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oscsend_args);
    const Bytes liblo = testing_support::command_output_bytes("oscsend - " + c.oscsend_args);
    auto ours = encode_message(c.message);
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours, liblo);
    // Reading liblo's bytes back also tests the decoder on input that our encoder did not produce.
    auto read = decode_packet(liblo);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Packet(c.message));
  }
}

}  // namespace
}  // namespace osc
