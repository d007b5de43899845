/*
 * Checks the DNS message code against bytes put together by hand as well as against its own
 * encoder, so that a mistake shared by encode and decode would still show. The helpers build names
 * and packets in wire form; the tests go from a plain query over a full service announcement and
 * compressed names to packets that must be refused.
 */
#include "crdt_backend/mdns/dns_message.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace crdt_backend::mdns {
namespace {

// Writes a name in wire form, each label behind its length byte and a zero at the end: "_tcp",
// "local" becomes 4 _tcp 5 local 0, 12 bytes. A plain label holds at most 63 bytes, as the top two
// bits of the length byte mark other kinds.
Bytes labels(std::initializer_list<std::string> parts) {
  Bytes out;
  for (const auto& part : parts) {
    out.push_back(static_cast<std::uint8_t>(part.size()));
    out.insert(out.end(), part.begin(), part.end());
  }
  out.push_back(0);
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(DnsMessage, TheOneShotQueryIsTwelveHeaderBytesThreeLabelsAndTypeAndClass) {
  const Bytes expected = concat({
      {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      labels({"_orvelle_collaboration", "_tcp", "local"}),
      {0, 12, 0, 1},
  });
  EXPECT_EQ(query_packet(DnsName::parse("_orvelle_collaboration._tcp.local"), PTR), expected);
}

TEST(DnsMessage, ServiceRecordsRoundTripAndReadBack) {
  const DnsName service = DnsName::parse("_orvelle_collaboration._tcp.local");
  // The instance is a single label with spaces and parentheses, which must come back unsplit as
  // the first label.
  const DnsName instance = service.child("Orvelle Collaboration Server (2)");
  const DnsName host = DnsName::parse("stage-left.local");
  DnsMessage message;
  message.flags = kResponseFlags;
  message.answers = {ptr_record(service, instance, 4500)};
  message.additionals = {srv_record(instance, SrvData{0, 0, 41234, host}, 120),
                         txt_record(instance, {"path=/"}, 4500), a_record(host, {10, 1, 2, 3}, 120, true)};
  auto read = decode(encode(message));
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(read->is_response());
  ASSERT_EQ(read->answers.size(), 1u);
  EXPECT_EQ(read->answers[0].ptr(), instance);
  EXPECT_EQ(read->answers[0].ptr()->labels.front(), "Orvelle Collaboration Server (2)");
  ASSERT_EQ(read->additionals.size(), 3u);
  const auto srv = read->additionals[0].srv();
  ASSERT_TRUE(srv);
  EXPECT_EQ(srv->port, 41234);
  EXPECT_EQ(srv->target, host);
  EXPECT_TRUE(read->additionals[0].cache_flush());
  EXPECT_EQ(read->additionals[1].txt(), std::vector<std::string>{"path=/"});
  EXPECT_EQ(read->additionals[2].a(), (std::array<std::uint8_t, 4>{10, 1, 2, 3}));
  EXPECT_EQ(read->additionals[2].name.text(), "stage-left.local");
}

// The last check compares with a record that has "_TCP" in its name and a TTL of 1 instead of
// 4500, so same_data must ignore both.
TEST(DnsMessage, CompressedNamesAsOtherRespondersWriteThemReadAsTheSameRecords) {
  // An answer PTR and an SRV whose names point back at earlier bytes.
  const Bytes service = labels({"_orvelle_collaboration", "_tcp", "local"});
  // Bytes 6 and 7 announce two answers. The service name then fills offsets 12 to 46, with its
  // labels at 12, 35 and 40.
  Bytes packet = {0, 0, 0x84, 0, 0, 0, 0, 2, 0, 0, 0, 0};
  packet.insert(packet.end(), service.begin(), service.end());  // at 12
  packet.insert(packet.end(), {0, 12, 0, 1, 0, 0, 0x11, 0x94});
  const Bytes ptr_data = {5, 'S', 't', 'a', 'g', 'e', 0xC0, 12};  // "Stage" + pointer to the service
  packet.insert(packet.end(), {0, static_cast<std::uint8_t>(ptr_data.size())});
  // This is 57: the name ends before 47, eight bytes of type, class and TTL follow, then two of
  // data length. The SRV's name points here and from there on to 12, so reading it follows two
  // pointers.
  const std::size_t instance_at = packet.size();
  packet.insert(packet.end(), ptr_data.begin(), ptr_data.end());
  packet.insert(packet.end(), {0xC0, static_cast<std::uint8_t>(instance_at), 0, 33, 0x80, 1, 0, 0, 0, 120});
  // The port is 0x04D2 = 1234, and the pointer to 40 lands on "local" in the middle of the service
  // name.
  const Bytes srv_data = {0, 0, 0, 0, 0x04, 0xD2, 4, 'h', 'o', 's', 't', 0xC0, 40};  // "host" + "local"
  packet.insert(packet.end(), {0, static_cast<std::uint8_t>(srv_data.size())});
  packet.insert(packet.end(), srv_data.begin(), srv_data.end());

  auto read = decode(packet);
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->answers.size(), 2u);
  const DnsName instance = DnsName::parse("_orvelle_collaboration._tcp.local").child("Stage");
  EXPECT_EQ(read->answers[0].ptr(), instance);
  EXPECT_EQ(read->answers[1].name, instance);
  EXPECT_EQ(read->answers[1].srv()->port, 1234);
  EXPECT_EQ(read->answers[1].srv()->target.text(), "host.local");
  // Canonical data: the same record written plainly has the same bytes.
  EXPECT_TRUE(read->answers[0].same_data(ptr_record(DnsName::parse("_orvelle_collaboration._TCP.local"), instance, 1)));
}

TEST(DnsMessage, MalformedPacketsFailWithoutReadingPastTheirEnd) {
  const Bytes header_one_question = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  const Bytes header_one_answer = {0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  // The record cases start with the root name (one zero), then two bytes each of type and class,
  // four of TTL and two of data length. The first claims 200 bytes where two follow, and the SRV
  // has three where priority, weight and port alone take six.
  const struct {
    const char* name;
    Bytes packet;
  } cases[] = {
      {"shorter than a header", {0, 0, 0}},
      {"more questions than bytes", concat({header_one_question})},
      {"a pointer to itself", concat({header_one_question, {0xC0, 12, 0, 12, 0, 1}})},
      {"a pointer forwards", concat({header_one_question, {0xC0, 14, 0, 1, 0, 0, 0, 12, 0, 1}})},
      {"a pointer cut short", concat({header_one_question, {0xC0}})},
      {"a label past the end", concat({header_one_question, {10, 'a', 'b'}})},
      {"a reserved label kind", concat({header_one_question, {0x40, 'a', 0, 0, 12, 0, 1}})},
      {"record data past the end", concat({header_one_answer, {0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 200, 1, 2}})},
      {"a PTR whose name runs past its data", concat({header_one_answer, {0, 0, 12, 0, 1, 0, 0, 0, 1, 0, 2, 3, 'a'}})},
      {"an SRV too short", concat({header_one_answer, {0, 0, 33, 0, 1, 0, 0, 0, 1, 0, 3, 0, 0, 0}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decode(c.packet));
  }
  // A name longer than 255 bytes, made of many short labels.
  Bytes long_name = header_one_question;
  // 130 labels of two bytes make 260 bytes before the final zero. The question is otherwise
  // complete, so only its length can be the reason to refuse it.
  for (int i = 0; i < 130; ++i) long_name.insert(long_name.end(), {1, 'a'});
  long_name.insert(long_name.end(), {0, 0, 12, 0, 1});
  EXPECT_FALSE(decode(long_name));
}

TEST(DnsMessage, RecordAccessorsRefuseTheWrongTypeOrShape) {
  const DnsName name = DnsName::parse("x.local");
  EXPECT_FALSE(a_record(name, {1, 2, 3, 4}, 1, false).srv());
  EXPECT_FALSE(ptr_record(name, name, 1).a());
  // The length byte promises five characters, but only one follows.
  Record torn_txt{name, TXT, kClassIn, 1, {5, 'a'}};
  EXPECT_FALSE(torn_txt.txt());
  // Without strings the data is still one zero byte, a single empty string.
  EXPECT_EQ(txt_record(name, {}, 1).rdata, Bytes{0});
}

}  // namespace
}  // namespace crdt_backend::mdns
