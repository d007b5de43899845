#include "platform/socket_frames.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

using Bytes = commands::Bytes;
using Step = RequestAssembler::Step;

Bytes pattern(size_t size, uint8_t seed = 0) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(i * 7 + seed);
  return out;
}

// The first message of a request: u32 LE header length, the header, then `body`.
Bytes first_message(const std::string& header, const Bytes& body = {}) {
  const auto n = uint32_t(header.size());
  Bytes out(4 + header.size());
  for (size_t k = 0; k < 4; ++k) out[k] = uint8_t(n >> (8 * k));
  std::copy(header.begin(), header.end(), out.begin() + 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::string header_for(uint64_t length, uint64_t id = 5) {
  return R"({"id":)" + std::to_string(id) + R"(,"command":"save_pdf","type":"application/octet-stream","length":)" +
         std::to_string(length) + "}";
}

TEST(RequestAssemblerTest, ReadsRequestsWhateverHowTheirBodiesAreCut) {
  const Bytes body = pattern(10000);
  struct Case {
    const char* name;
    std::vector<size_t> cuts;  // body bytes in the first message, then in each later one
  };
  const Case cases[] = {
      {"all in the first message", {10000}},
      {"none in the first message", {0, 10000}},
      {"cut in three", {1, 4999, 5000}},
  };
  for (const auto& c : cases) {
    RequestAssembler assembler;
    size_t at = 0;
    Step step = Step::NeedMore;
    for (size_t k = 0; k < c.cuts.size(); ++k) {
      Bytes part(body.begin() + long(at), body.begin() + long(at + c.cuts[k]));
      at += c.cuts[k];
      step = assembler.take(k == 0 ? first_message(header_for(body.size()), part) : part);
      EXPECT_EQ(step, k + 1 == c.cuts.size() ? Step::Complete : Step::NeedMore) << c.name << " message " << k;
    }
    ASSERT_EQ(step, Step::Complete) << c.name;
    const SocketRequest request = assembler.finished();
    EXPECT_EQ(request.call, 5u) << c.name;
    EXPECT_EQ(request.command, "save_pdf") << c.name;
    EXPECT_EQ(request.content_type, "application/octet-stream") << c.name;
    EXPECT_EQ(request.body, body) << c.name;
    EXPECT_FALSE(request.too_large) << c.name;
  }
}

TEST(RequestAssemblerTest, ReadsTheAssistingConnectionsToken) {
  RequestAssembler assembler;
  ASSERT_EQ(assembler.take(first_message(R"({"id":1,"command":"a","type":"b","length":0,"assist":"lane"})")),
            Step::Complete);
  EXPECT_EQ(assembler.finished().assist, "lane");
}

TEST(RequestAssemblerTest, ReadsAnEmptyBodyAndRequestsBackToBack) {
  RequestAssembler assembler;
  ASSERT_EQ(assembler.take(first_message(header_for(0, 1))), Step::Complete);
  EXPECT_TRUE(assembler.finished().body.empty());
  ASSERT_EQ(assembler.take(first_message(header_for(2, 2), {7, 8})), Step::Complete);
  const SocketRequest second = assembler.finished();
  EXPECT_EQ(second.call, 2u);
  EXPECT_EQ(second.body, (Bytes{7, 8}));
}

TEST(RequestAssemblerTest, RefusesMalformedMessages) {
  const std::string deep = R"({"id":1,"command":"a","type":"b","length":0,"x":[[[]]]})";
  struct Case {
    const char* name;
    std::vector<Bytes> messages;  // the last one must be refused
  };
  const Case cases[] = {
      {"shorter than a header length", {{1, 0, 0}}},
      {"header length beyond the message", {{200, 0, 0, 0, '{', '}'}}},
      {"header longer than 64 KiB", {first_message(std::string(kMaxSocketHeader + 1, ' '))}},
      {"header not JSON", {first_message("{nope")}},
      {"header nested", {first_message(deep)}},
      {"header an array", {first_message("[1]")}},
      {"no command", {first_message(R"({"id":1,"type":"b","length":0})")}},
      {"negative id", {first_message(R"({"id":-1,"command":"a","type":"b","length":0})")}},
      {"length as text", {first_message(R"({"id":1,"command":"a","type":"b","length":"9"})")}},
      {"assist not text", {first_message(R"({"id":1,"command":"a","type":"b","length":0,"assist":1})")}},
      {"more bytes than declared in the first message", {first_message(header_for(1), {1, 2})}},
      {"more bytes than declared later", {first_message(header_for(3), {1}), {2, 3, 4}}},
  };
  for (const auto& c : cases) {
    RequestAssembler assembler;
    for (size_t k = 0; k + 1 < c.messages.size(); ++k) ASSERT_EQ(assembler.take(c.messages[k]), Step::NeedMore) << c.name;
    EXPECT_EQ(assembler.take(c.messages.back()), Step::Violation) << c.name;
  }
}

// Such a body is read and dropped, then refused with the size text (not a
// protocol violation, which would end the connection).
// Between requests the page reports how many counted events it carried out;
// a report that goes back, carries more than its header or arrives inside a
// request ends the connection.
TEST(RequestAssemblerTest, ReadsReportsOfCarriedOutEventsBetweenRequests) {
  RequestAssembler assembler;
  EXPECT_EQ(assembler.take(first_message(R"({"carried":3})")), Step::Carried);
  EXPECT_EQ(assembler.carried(), 3u);
  EXPECT_EQ(assembler.take(first_message(header_for(0, 8))), Step::Complete);
  EXPECT_EQ(assembler.finished().call, 8u);
  EXPECT_EQ(assembler.take(first_message(R"({"carried":3})")), Step::Carried);
  EXPECT_EQ(assembler.take(first_message(R"({"carried":9})")), Step::Carried);
  EXPECT_EQ(assembler.carried(), 9u);

  struct Case {
    const char* what;
    Bytes message;
  } refused[] = {
      {"fewer than before", first_message(R"({"carried":8})")},
      {"not a count", first_message(R"({"carried":"10"})")},
      {"negative", first_message(R"({"carried":-1})")},
      {"a body after it", first_message(R"({"carried":10})", pattern(3))},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    RequestAssembler fresh;
    ASSERT_EQ(fresh.take(first_message(R"({"carried":9})")), Step::Carried);
    EXPECT_EQ(fresh.take(c.message), Step::Violation);
  }

  RequestAssembler inside;
  ASSERT_EQ(inside.take(first_message(header_for(10))), Step::NeedMore);
  EXPECT_EQ(inside.take(first_message(R"({"carried":1})")), Step::Violation);
}

TEST(RequestAssemblerTest, TakesAHeaderOverTheLimitForSkippingNotAsAViolation) {
  RequestAssembler assembler;
  EXPECT_EQ(assembler.take(first_message(header_for(kMaxRequestBody + 1), pattern(100))), Step::NeedMore);
}

TEST(FrameAnswerTest, CutsAnAnswerIntoMessagesOfAtMostOneMebibyteWithoutCopyingItsBytes) {
  commands::EncodedReply reply{200, "application/x-orvelle-mixed", {pattern(10), pattern(2 * kMaxSocketMessage + 3, 1), {}}};
  const std::vector<const uint8_t*> chunk_data = {reply.chunks[0].data(), reply.chunks[1].data()};
  const auto framed = frame_answer(9, std::move(reply));
  Bytes all;
  for (const auto& message : framed->messages) {
    size_t size = 0;
    for (const auto& piece : message) {
      size += piece.size();
      all.insert(all.end(), piece.begin(), piece.end());
    }
    EXPECT_LE(size, kMaxSocketMessage);
    EXPECT_GT(size, 0u);
  }
  EXPECT_EQ(framed->messages.size(), 3u);
  const uint32_t n = uint32_t(all[0]) | uint32_t(all[1]) << 8 | uint32_t(all[2]) << 16 | uint32_t(all[3]) << 24;
  EXPECT_EQ(std::string(all.begin() + 4, all.begin() + 4 + n),
            R"({"id":9,"status":200,"type":"application/x-orvelle-mixed","length":)" +
                std::to_string(10 + 2 * kMaxSocketMessage + 3) + "}");
  Bytes expected = pattern(10);
  const Bytes second = pattern(2 * kMaxSocketMessage + 3, 1);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(Bytes(all.begin() + 4 + n, all.end()), expected);
  // The pieces after the header point into the reply's own chunks.
  EXPECT_EQ(framed->messages[0][1].data(), framed->reply.chunks[0].data());
  EXPECT_EQ(framed->messages[1][0].data(), framed->reply.chunks[1].data() + framed->messages[0][2].size());
}

TEST(FrameAnswerTest, PutsTheLastAssistedBytesInTheAssistingConnectionsMessages) {
  const Bytes first = pattern(kMaxSocketMessage + 5);
  const Bytes second = pattern(kMaxSocketMessage, 3);
  const uint64_t assisted = kMaxSocketMessage + 100;
  const auto framed = frame_answer(4, {200, "application/octet-stream", {first, second}}, assisted);
  auto joined = [](const auto& messages) {
    Bytes out;
    for (const auto& message : messages) {
      size_t size = 0;
      for (const auto& piece : message) {
        size += piece.size();
        out.insert(out.end(), piece.begin(), piece.end());
      }
      EXPECT_LE(size, kMaxSocketMessage);
    }
    return out;
  };
  Bytes body = first;
  body.insert(body.end(), second.begin(), second.end());
  const Bytes main = joined(framed->messages);
  const std::string header = R"({"id":4,"status":200,"type":"application/octet-stream","length":)" +
                             std::to_string(body.size()) + R"(,"assisted":)" + std::to_string(assisted) + "}";
  ASSERT_EQ(main.size(), 4 + header.size() + body.size() - assisted);
  EXPECT_EQ(std::string(main.begin() + 4, main.begin() + 4 + long(header.size())), header);
  EXPECT_EQ(Bytes(main.begin() + 4 + long(header.size()), main.end()), Bytes(body.begin(), body.end() - long(assisted)));
  EXPECT_EQ(joined(framed->assist_messages), Bytes(body.end() - long(assisted), body.end()));
}


// An event names itself and its listeners where an answer names its call;
// its payload is the body in the form that keeps byte fields as bytes.
TEST(FrameEventTest, CarriesThePayloadAsTheBodyWithByteFieldsInTheMixedForm) {
  struct Case {
    const char* name;
    nlohmann::ordered_json payload;
    const char* type;
  };
  const std::vector<Case> cases = {
      {"bytes inside", {{"docKind", "show"}, {"update", nlohmann::ordered_json::binary({1, 2, 3})}}, "application/x-orvelle-mixed"},
      {"plain JSON", "Storm - edited", "application/json"},
      {"bytes beside a show's own marker-shaped object",
       {{"update", nlohmann::ordered_json::binary({9})}, {"note", {{"$bytes", 0}}}, {"vv", nlohmann::ordered_json::binary({})}},
       "application/x-orvelle-mixed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto payload = std::make_shared<const nlohmann::ordered_json>(c.payload);
    const auto framed = frame_event("crdt_update_1", {3, 5}, payload);
    ASSERT_EQ(framed->messages.size(), 1u);
    // Byte fields are sent from the payload's own bytes, never a copy.
    if (payload->contains("update")) {
      const uint8_t* own = payload->at("update").get_binary().data();
      const auto& pieces = framed->messages[0];
      EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [own](const auto& piece) { return piece.data() == own; }));
    }
    Bytes all;
    for (const auto& piece : framed->messages[0]) all.insert(all.end(), piece.begin(), piece.end());
    const uint32_t n = uint32_t(all[0]) | uint32_t(all[1]) << 8 | uint32_t(all[2]) << 16 | uint32_t(all[3]) << 24;
    const Bytes body(all.begin() + 4 + n, all.end());
    EXPECT_EQ(std::string(all.begin() + 4, all.begin() + 4 + n),
              std::string(R"({"event":"crdt_update_1","handlers":[3,5],"type":")") + c.type + R"(","length":)" +
                  std::to_string(body.size()) + "}");
    auto decoded = commands::decode_request(c.type, body);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(std::get<commands::Json>(*decoded), c.payload);
  }
}

TEST(FrameEventTest, MarksACountedEventInItsHeader) {
  const auto payload = std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json{{"behavior", "go"}});
  const auto framed = frame_event("osc_ui_behavior", {7}, payload, true);
  const auto& head = framed->messages[0][0];
  const std::string header(head.begin() + 4, head.end());
  EXPECT_EQ(header, R"({"event":"osc_ui_behavior","handlers":[7],"counted":true,"type":"application/json","length":17})");
}

}  // namespace
}  // namespace platform
