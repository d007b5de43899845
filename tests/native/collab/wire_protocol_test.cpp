/*
 * Pins both directions of the collaboration wire format: JSON text messages and binary frames.
 * Literal tables hold each message beside its expected bytes, and the tests walk them through the
 * writers and readers, so a change to a member name, kind byte or length field shows up as a
 * mismatch. Frames start with a kind byte: 2 for a PDF, 3 and 4 for show and session updates, 5
 * and 6 for show and session version vectors. Kinds 3 to 6 follow it with a four-byte big-endian
 * length.
 */
#include "crdt_backend/wire_protocol.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace crdt_backend {
namespace {

using crdt_state::CrdtDocKind;

struct TextCase {
  const char* name;
  WsTextMessageStruct message;
  const char* text;
};

// Each text is compared whole, so member order and the absence of spaces count as well as the
// values. The last case fixes the escaping: quotes and line breaks are escaped, while UTF-8
// letters and the slash in "</script>" go out as they are.
const TextCase kTextCases[] = {
    {"introduction", IntroductionMessage{"studio-mac", "0.13.0", "Ann"},
     R"({"Introduction":{"client_name":"studio-mac","client_version":"0.13.0","username":"Ann"}})"},
    {"conflict", UsernameConflictMessage{"Ann", "Ann 2"},
     R"({"UsernameConflict":{"username":"Ann","suggested_collaborator_username":"Ann 2"}})"},
    {"resolution", UsernameResolutionMessage{"Ann 2"}, R"({"UsernameResolution":{"username":"Ann 2"}})"},
    {"accepted", UsernameAcceptedMessage{"Ann"}, R"({"UsernameAccepted":{"username":"Ann"}})"},
    {"presence", PresenceUpdateMessage{{"Bea", "Zoe", "adam"}},
     R"({"PresenceUpdate":{"active_usernames":["Bea","Zoe","adam"]}})"},
    {"empty presence", PresenceUpdateMessage{{}}, R"({"PresenceUpdate":{"active_usernames":[]}})"},
    {"escaped text", UsernameAcceptedMessage{"Zo\xc3\xab \"Z\"\n</script>"},
     "{\"UsernameAccepted\":{\"username\":\"Zo\xc3\xab \\\"Z\\\"\\n</script>\"}}"},
};

TEST(WireProtocolText, EveryMessageIsWrittenExactlyAndReadsBack) {
  for (const auto& c : kTextCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_text(c.message), c.text);
    auto parsed = parse_text_message(c.text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, c.message);
  }
}

// Members are matched by name, not position: username comes first here although the writer puts it
// last.
TEST(WireProtocolText, ReadingSkipsUnknownMembersAndAllowsSpaceAround) {
  auto parsed = parse_text_message(
      " \n{ \"Introduction\" : {\"username\":\"Ann\",\"extra\":{\"x\":[1]},\"client_version\":\"1.0.0\","
      "\"client_name\":\"pc\"} }\t");
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(*parsed, WsTextMessageStruct(IntroductionMessage{"pc", "1.0.0", "Ann"}));
}

struct BadText {
  const char* text;
  const char* error_part;
};

// A bare string is answered as an unknown variant even when it names a real one, because a message
// has to be an object with exactly one member. A repeated field is an error instead of the last
// value winning, and a second JSON value after the first is a parse error.
const BadText kBadTexts[] = {
    {R"({"Introduction":{"client_name":"pc","client_version":"1"}})", "missing field `username`"},
    {R"({"Introduction":{"client_name":"pc","client_version":"1","username":7}})", "invalid type for `username`"},
    {R"({"Goodbye":{"username":"Ann"}})", "unknown variant `Goodbye`"},
    {R"("UsernameAccepted")", "unknown variant `UsernameAccepted`"},
    {R"({"UsernameAccepted":{"username":"a"},"UsernameResolution":{"username":"b"}})", "one variant member"},
    {R"({"UsernameAccepted":{"username":"a","username":"b"}})", "duplicate field"},
    {R"({"UsernameAccepted":{"username":"a"}} {})", "parse error"},
    {R"({"PresenceUpdate":{"active_usernames":["a",1]}})", "active_usernames"},
    {R"({"PresenceUpdate":{"active_usernames":"a"}})", "active_usernames"},
    {R"({"UsernameAccepted":"a"})", "invalid type"},
    {R"([])", "invalid type"},
    {"", "parse error"},
    {"\xff", "parse error"},
};

// Only a part of the error is looked for, so the wording around it may change freely.
TEST(WireProtocolText, MalformedMessagesFailWithTheReadersError) {
  for (const auto& c : kBadTexts) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_text_message(c.text);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find(c.error_part), std::string::npos) << parsed.error();
  }
}

struct FrameCase {
  const char* name;
  Bytes bytes;
  std::optional<CollaborationBinaryMessage> decoded;
};

// In an update frame the length counts the version vector, and whatever follows is the update: {4,
// 0, 0, 0, 1, 7, 8, 9} gives vector {7} and update {8, 9}. Either part may be empty, but not both.
// A version vector frame must be filled exactly by a length above zero, since even an empty vector
// takes one byte. The 4 GiB case guards the bounds check: 5 + 0xffffffff wraps to 4 in 32 bits and
// would seem to fit.
const FrameCase kFrameCases[] = {
    {"empty", {}, std::nullopt},
    {"PDF without bytes", {2}, PdfFrame{}},
    {"PDF", {2, '%', 'P', 'D', 'F'}, PdfFrame{{'%', 'P', 'D', 'F'}}},
    {"show update without anything", {3, 0, 0, 0, 0}, std::nullopt},
    {"show update without vv", {3, 0, 0, 0, 0, 9}, CrdtUpdateFrame{CrdtDocKind::Show, {}, {9}}},
    {"show update without update", {3, 0, 0, 0, 2, 1, 2}, CrdtUpdateFrame{CrdtDocKind::Show, {1, 2}, {}}},
    {"session update", {4, 0, 0, 0, 1, 7, 8, 9}, CrdtUpdateFrame{CrdtDocKind::Session, {7}, {8, 9}}},
    {"update length beyond the frame", {3, 0, 0, 0, 3, 1, 2}, std::nullopt},
    {"update length of 4 GiB", {3, 0xff, 0xff, 0xff, 0xff, 1}, std::nullopt},
    {"empty show vv", {5, 0, 0, 0, 1, 0}, VersionVectorFrame{CrdtDocKind::Show, {0}}},
    {"show vv peer 1 counter 5", {5, 0, 0, 0, 3, 1, 1, 10}, VersionVectorFrame{CrdtDocKind::Show, {1, 1, 10}}},
    {"session vv", {6, 0, 0, 0, 1, 0}, VersionVectorFrame{CrdtDocKind::Session, {0}}},
    {"vv one byte short", {5, 0, 0, 0, 3, 1, 1}, std::nullopt},
    {"vv one byte over", {5, 0, 0, 0, 3, 1, 1, 10, 0}, std::nullopt},
    {"vv of length 0", {5, 0, 0, 0, 0}, std::nullopt},
    {"4-byte kind 3", {3, 0, 0, 0}, std::nullopt},
    {"4-byte kind 4", {4, 0, 0, 0}, std::nullopt},
    {"4-byte kind 5", {5, 0, 0, 0}, std::nullopt},
    {"4-byte kind 6", {6, 0, 0, 0}, std::nullopt},
    {"kind 0", {0, 0, 0, 0, 1, 0}, std::nullopt},
    {"kind 1", {1, 0, 0, 0, 1, 0}, std::nullopt},
    {"kind 7", {7, 0, 0, 0, 1, 0}, std::nullopt},
    {"kind 255", {255}, std::nullopt},
};

TEST(WireProtocolFrames, DecodingChecksKindAndLengths) {
  for (const auto& c : kFrameCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_collaboration_binary_message(c.bytes), c.decoded);
  }
}

crdt::VersionVector vv_of(crdt::PeerId peer, crdt::Counter counter) {
  crdt::VersionVector vv;
  vv.set(peer, counter);
  return vv;
}

// The wide vector's length of 13 is one byte for the entry count, ten for the peer and two for the
// counter: 600 is written as 0xd8 (its low seven bits, 0x58, plus the continuation bit) and then
// 0x04, as 600 >> 7 is 4.
TEST(WireProtocolFrames, EveryFrameIsBuiltByteExactAndDecodesBack) {
  const struct {
    const char* name;
    Bytes built;
    Bytes expected;
  } cases[] = {
      {"PDF", encode_pdf_frame(Bytes{'%', 'P'}), {2, '%', 'P'}},
      {"empty PDF", encode_pdf_frame(Bytes{}), {2}},
      {"show update", encode_network_crdt_update_v2(CrdtDocKind::Show, Bytes{1, 1, 10}, Bytes{0xAA}),
       {3, 0, 0, 0, 3, 1, 1, 10, 0xAA}},
      {"session update", encode_network_crdt_update_v2(CrdtDocKind::Session, Bytes{7}, Bytes{8, 9}),
       {4, 0, 0, 0, 1, 7, 8, 9}},
      {"show vv from a vector", encode_version_vector_frame(CrdtDocKind::Show, vv_of(1, 5)), {5, 0, 0, 0, 3, 1, 1, 10}},
      {"empty session vv", encode_version_vector_frame(CrdtDocKind::Session, crdt::VersionVector()),
       {6, 0, 0, 0, 1, 0}},
      // A peer id of 2^64-1 takes ten bytes; a counter of 300 zigzags to 600.
      {"wide vv", encode_version_vector_frame(CrdtDocKind::Show, vv_of(~crdt::PeerId(0), 300)),
       {5, 0, 0, 0, 13, 1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0xd8, 0x04}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.built, c.expected);
    EXPECT_TRUE(decode_collaboration_binary_message(c.built).has_value());
  }
}

// Comparing the vectors after decoding, not their bytes, leaves the order of the two peers inside
// the frame open.
TEST(WireProtocolFrames, AVersionVectorFrameCarriesTheLibrarysEncoding) {
  crdt::VersionVector vv = vv_of(42, 7);
  vv.set(9, 1);
  auto frame = decode_collaboration_binary_message(encode_version_vector_frame(CrdtDocKind::Session, vv));
  ASSERT_TRUE(frame);
  const auto& decoded = std::get<VersionVectorFrame>(*frame);
  EXPECT_EQ(decoded.kind, CrdtDocKind::Session);
  auto read = crdt::VersionVector::decode(decoded.vv);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, vv);
}

}  // namespace
}  // namespace crdt_backend
