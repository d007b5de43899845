// Request and answer bodies on the wire, including hostile mixed bodies.
#include <gtest/gtest.h>

#include "commands/bridge_codec.hpp"

namespace commands {
namespace {

// Least significant byte first, each cast keeping the low eight bits: 300 gives {44, 1, 0, 0}.
Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// The same order over eight bytes, used for section lengths: 70000 is 0x11170 and gives {0x70,
// 0x11, 0x01} followed by five zeros.
Bytes le64(uint64_t v) {
  Bytes out;
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
  return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The view's length sets the size, so no terminating zero gets into the body.
Bytes text(std::string_view t) { return Bytes(t.begin(), t.end()); }

// A mixed body: JSON text, then sections as given.
Bytes mixed(std::string_view json, std::initializer_list<Bytes> sections) {
  // The body is a four-byte JSON length, the JSON, and then for each section an eight-byte length
  // and its bytes. With {"a":1} and one section of a single byte that makes 4 + 7 + 8 + 1 = 20
  // bytes. Nothing here checks that the markers match the sections, which is how the malformed
  // cases are built.
  Bytes out = cat({le32(uint32_t(json.size())), text(json)});
  for (const auto& s : sections) out = cat({out, le64(s.size()), s});
  return out;
}

// A marker's index picks the section, wherever the marker stands in the JSON: update comes first
// in the text but takes section 1, and the nested vv takes section 0.
TEST(DecodeRequest, MixedBodyGivesByteValuesWhereThePlaceholdersWere) {
  auto payload = decode_request("application/x-orvelle-mixed",
                                mixed(R"({"docKind":"show","update":{"$bytes":1},"nested":[{"vv":{"$bytes":0}}]})",
                                      {Bytes{9, 8}, Bytes{1, 2, 3}}));
  ASSERT_TRUE(payload.has_value()) << payload.error();
  const Json& args = std::get<Json>(*payload);
  EXPECT_EQ(args["docKind"], "show");
  ASSERT_TRUE(args["update"].is_binary());
  EXPECT_EQ(args["update"].get_binary(), (Bytes{1, 2, 3}));
  EXPECT_EQ(args["nested"][0]["vv"].get_binary(), (Bytes{9, 8}));
}

// The body holds no section count, so the markers in the JSON say how many sections to expect: a
// marker without one is a missing length, and a byte left over without a marker is trailing. The
// extreme lengths guard the bounds checks against wrapping, as 4 + 0xFFFFFFFF is 3 in 32 bits and
// any offset plus 2^64-1 comes out one lower. A repeated index and one out of range share the same
// text.
TEST(DecodeRequest, MalformedMixedBodiesAreRefusedWithAReason) {
  struct Case {
    const char* what;
    Bytes body;
    const char* error;
  } cases[] = {
      {"empty", {}, "Malformed request body: missing JSON length"},
      {"JSON length beyond the body", cat({le32(100), text("{}")}), "Malformed request body: JSON length beyond the body"},
      {"JSON length at the top of u32", cat({le32(0xFFFFFFFF), text("{}")}),
       "Malformed request body: JSON length beyond the body"},
      {"invalid JSON", mixed("{nope", {}), "Malformed request body: invalid JSON"},
      {"missing section", mixed(R"({"a":{"$bytes":0}})", {}), "Malformed request body: missing byte section length"},
      {"section length beyond the body", cat({mixed(R"({"a":{"$bytes":0}})", {}), le64(~0ull), Bytes{1}}),
       "Malformed request body: byte section beyond the body"},
      {"index used twice", mixed(R"({"a":{"$bytes":0},"b":{"$bytes":0}})", {Bytes{1}, Bytes{2}}),
       "Malformed request body: byte sections out of order"},
      {"index out of range", mixed(R"({"a":{"$bytes":3}})", {Bytes{1}}),
       "Malformed request body: byte sections out of order"},
      {"trailing bytes", cat({mixed(R"({"a":1})", {}), Bytes{0}}), "Malformed request body: bytes after the last section"},
      {"a marker that is not an index", mixed(R"({"a":{"$bytes":"x"}})", {}),
       "Malformed request body: a byte section marker that is not an index"},
      {"a negative marker", mixed(R"({"a":{"$bytes":-1}})", {}),
       "Malformed request body: a byte section marker that is not an index"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto payload = decode_request("application/x-orvelle-mixed", c.body);
    ASSERT_FALSE(payload.has_value());
    EXPECT_EQ(payload.error(), c.error);
  }
}

// The text is also invalid JSON, as nothing closes the brackets, so getting the depth error shows
// that the depth is measured first. That order matters because a recursive step over such input
// could use up the stack. The last check puts an escaped quote after 1000 brackets: a scan that
// took it for the end of the string would lose track of what is inside.
TEST(DecodeRequest, DeepNestingIsRefusedBeforeParsing) {
  std::string deep(100000, '[');
  for (const char* type : {"application/json", "application/x-orvelle-mixed"}) {
    SCOPED_TRACE(type);
    Bytes body = std::string_view(type) == "application/json" ? text(deep) : mixed(deep, {});
    auto payload = decode_request(type, body);
    ASSERT_FALSE(payload.has_value());
    EXPECT_EQ(payload.error(), "Malformed request body: JSON nested too deeply");
  }
  // Brackets inside strings do not count.
  EXPECT_FALSE(json_text_too_deep("[\"" + std::string(1000, '[') + "\\\"\"]"));
}

// The parameter after the semicolon does not change how the type is read. An empty JSON body
// counts as an object without keys, so a command without arguments needs no body, while
// octet-stream bytes are passed on unparsed.
TEST(DecodeRequest, JsonBytesAndEmptyBodies) {
  auto json = decode_request("application/json; charset=utf-8", text(R"({"$bytes":0})"));
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(std::get<Json>(*json), Json::parse(R"({"$bytes":0})"));  // no meaning in plain JSON
  auto empty = decode_request("application/json", {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(std::get<Json>(*empty), Json::object());
  auto raw = decode_request("application/octet-stream", Bytes{0, 255});
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(std::get<Bytes>(*raw), (Bytes{0, 255}));
  EXPECT_FALSE(decode_request("", text("not json")).has_value());
}

// An empty byte value is included because it still needs a marker and a section of length 0;
// leaving it out would shift the indexes of those after it.
TEST(DecodeRequest, SeveralSectionsRoundTripInAnyPlaceholderOrder) {
  Json value = Json::object();
  value["a"] = Json::binary(Bytes(3, 1));
  value["list"] = Json::array({Json::binary({}), Json{{"deep", Json::binary(Bytes(70000, 9))}}});
  value["b"] = Json::binary({5});
  // Replies and requests share the mixed format, so the joined chunks of an encoded reply can be
  // decoded as a request body.
  auto back = decode_request("application/x-orvelle-mixed", EncodedReply{200, "", encode_mixed(value)}.joined());
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(std::get<Json>(*back), value);
}

// The largest byte value keeps the body's own buffer wherever it sits among
// the sections (a replica update comes before its small version vector);
// the others are taken out before it moves over them.
TEST(DecodeRequest, TheLargestSectionKeepsTheBodysBuffer) {
  // Far larger than the other sections, so there is no doubt which one keeps the buffer.
  const Bytes large(300000, 7);
  struct Case {
    const char* what;
    std::string_view json;
    std::initializer_list<Bytes> sections;
  } cases[] = {
      {"first", R"({"update":{"$bytes":0},"vv":{"$bytes":1},"rest":{"$bytes":2}})", {large, Bytes{1, 2}, Bytes{3}}},
      {"between", R"({"vv":{"$bytes":0},"update":{"$bytes":1},"rest":{"$bytes":2}})", {Bytes{1, 2}, large, Bytes{3}}},
      {"last", R"({"vv":{"$bytes":0},"rest":{"$bytes":1},"update":{"$bytes":2}})", {Bytes{1, 2}, Bytes{3}, large}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes body = mixed(c.json, c.sections);
    // Taken before the move, since body no longer owns the buffer afterwards. Moving a vector
    // hands over its storage without changing the address, so the address can be compared later.
    const uint8_t* buffer = body.data();
    auto payload = decode_request("application/x-orvelle-mixed", std::move(body));
    ASSERT_TRUE(payload.has_value()) << payload.error();
    const Json& args = std::get<Json>(*payload);
    EXPECT_EQ(args["update"].get_binary(), large);
    // Equal addresses mean the bytes were shifted to the front of the same buffer. In the first
    // case they start at 4 + 61 + 8 = 73, behind the JSON and the section's length, and move down
    // by that much.
    EXPECT_EQ(args["update"].get_binary().data(), buffer);
    EXPECT_EQ(args["vv"].get_binary(), (Bytes{1, 2}));
    EXPECT_EQ(args["rest"].get_binary(), (Bytes{3}));
  }
}

// A show may hold any value where its schema allows one, objects shaped like
// a byte marker included: they travel escaped (one more "$") and come back as
// themselves, never as bytes and never refused.
TEST(MixedBodies, ObjectsThatLookLikeMarkersKeepTheirValue) {
  // Only an object whose single key is one or more "$" followed by exactly "bytes" is escaped. A
  // second key beside it or a longer name already tells it apart from a marker, so those travel
  // unchanged.
  struct Case {
    const char* what;
    const char* own;   // the show's value
    const char* wire;  // as it travels
  } cases[] = {
      {"a marker with an index", R"({"$bytes":0})", R"({"$$bytes":0})"},
      {"a marker with text", R"([{"$bytes":"AA=="}])", R"([{"$$bytes":"AA=="}])"},
      {"an already escaped key", R"({"$$bytes":{"$bytes":1}})", R"({"$$$bytes":{"$$bytes":1}})"},
      {"a key with more beside it", R"({"$bytes":0,"x":1})", R"({"$bytes":0,"x":1})"},
      {"a longer key", R"({"$bytesx":0})", R"({"$bytesx":0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json value = Json::object();
    value["show"] = Json::parse(c.own);
    // A real byte value next to the look-alike: its marker must still become bytes while the
    // escaped one does not, and it takes index 0 because the look-alike uses up no section.
    value["pdf"] = Json::binary({7});
    const Bytes wire = mixed(std::string(R"({"show":)") + c.wire + R"(,"pdf":{"$bytes":0}})", {Bytes{7}});
    // The wire form is written by hand and used for both directions, so an escape missing from
    // encoder and decoder alike cannot cancel out. The outer parentheses keep the macro from
    // splitting its argument at the commas inside the braces.
    EXPECT_EQ((EncodedReply{200, "", encode_mixed(value)}.joined()), wire);
    auto back = decode_request("application/x-orvelle-mixed", wire);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(std::get<Json>(*back), value);
  }
}

// The place of the bytes decides the form: none gives plain JSON, a value that is itself bytes
// gives a raw body, and bytes inside an object give the mixed form.
TEST(EncodeReply, PicksTheFormFromTheValue) {
  auto plain = encode_reply(CommandReply::json(Json{{"a", 1}}));
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.content_type, "application/json");
  EXPECT_EQ(plain.joined(), text(R"({"a":1})"));

  auto raw = encode_reply(CommandReply::json(Json::binary({4, 5})));
  EXPECT_EQ(raw.content_type, "application/octet-stream");
  EXPECT_EQ(raw.joined(), (Bytes{4, 5}));

  // The expected text lists pdfData first, as inserted, so the order of the keys has to survive
  // encoding; sorted by name it would come last.
  Json record = Json::object();
  record["pdfData"] = Json::binary({1, 2, 3});
  record["fileName"] = "Hamlet.shw";
  record["filePath"] = nullptr;
  auto with_bytes = encode_reply(CommandReply::json(record));
  EXPECT_EQ(with_bytes.content_type, "application/x-orvelle-mixed");
  EXPECT_EQ(with_bytes.chunks.size(), 2u);  // the bytes are not copied into the header
  EXPECT_EQ(with_bytes.joined(),
            mixed(R"({"pdfData":{"$bytes":0},"fileName":"Hamlet.shw","filePath":null})", {Bytes{1, 2, 3}}));
  // and it reads back to the same value
  auto back = decode_request("application/x-orvelle-mixed", with_bytes.joined());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::get<Json>(*back), record);

  // A failure is sent as a JSON string with status 400, not as bare text. An empty message is
  // therefore a body of two quotes, which still parses, and not an empty body.
  auto failure = encode_reply(CommandReply::failure("Command nope not found"));
  EXPECT_EQ(failure.status, 400);
  EXPECT_EQ(failure.joined(), text(R"("Command nope not found")"));
  EXPECT_EQ(encode_reply(CommandReply::failure("")).joined(), text(R"("")"));
}

}  // namespace
}  // namespace commands
