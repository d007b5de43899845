// The queue between a show's socket and the show: senders take turns, each
// keeps its order, and a full queue makes room at the expense of the sender
// holding the most.
#include "osc/fair_queue.hpp"

#include <gtest/gtest.h>

#include <boost/asio/ip/address_v4.hpp>

namespace osc {
namespace {

Endpoint sender(unsigned short port) { return {boost::asio::ip::address_v4::loopback(), port}; }

InboundPacket packet(unsigned short port, std::int32_t n) {
  return {Packet{Message{"/orvelle/go", {n}}}, sender(port)};
}

// "port:n" of each packet taken.
std::vector<std::string> taken(FairPacketQueue& queue, std::size_t most) {
  std::vector<std::string> out;
  for (const auto& p : queue.take(most)) {
    out.push_back(std::to_string(p.sender.port()) + ":" +
                  std::to_string(std::get<std::int32_t>(std::get<Message>(p.packet.content).args[0].value)));
  }
  return out;
}

TEST(FairPacketQueue, SendersTakeTurnsEachInItsOrder) {
  FairPacketQueue queue(100, 1 << 20);
  for (std::int32_t n = 0; n < 4; ++n) queue.push(packet(1, n), 10);
  queue.push(packet(2, 0), 10);
  queue.push(packet(3, 0), 10);
  queue.push(packet(2, 1), 10);
  EXPECT_EQ(taken(queue, 5), (std::vector<std::string>{"1:0", "2:0", "3:0", "1:1", "2:1"}));
  // A sender coming back waits behind those already in turn, then alternates.
  queue.push(packet(3, 1), 10);
  EXPECT_EQ(taken(queue, 10), (std::vector<std::string>{"1:2", "3:1", "1:3"}));
  EXPECT_EQ(queue.size(), 0u);
}

TEST(FairPacketQueue, AFullQueueDropsFromTheSenderHoldingTheMost) {
  struct Case {
    const char* what;
    std::size_t most_packets, most_bytes;
    std::vector<unsigned short> pushes;  // sender of each packet, numbered in order per sender
    std::vector<bool> queued;
    std::vector<std::string> left;
  };
  const std::vector<Case> cases = {
      {"the flooder's own newest goes", 3, 1000, {1, 1, 1, 1}, {true, true, true, false}, {"1:0", "1:1", "1:2"}},
      {"a newcomer takes the flooder's newest place", 3, 1000, {1, 1, 1, 2}, {true, true, true, true}, {"1:0", "2:0", "1:1"}},
      {"equal shares keep theirs", 4, 1000, {1, 1, 2, 2, 2}, {true, true, true, true, false}, {"1:0", "2:0", "1:1", "2:1"}},
      {"bytes count too", 100, 25, {1, 1, 2}, {true, true, true}, {"1:0", "2:0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FairPacketQueue queue(c.most_packets, c.most_bytes);
    std::map<unsigned short, std::int32_t> next;
    std::vector<bool> queued;
    for (const unsigned short port : c.pushes) queued.push_back(queue.push(packet(port, next[port]++), 10).queued);
    EXPECT_EQ(queued, c.queued);
    EXPECT_EQ(taken(queue, 100), c.left);
  }
}

TEST(FairPacketQueue, SendersBeyondTheTableShareOneTurn) {
  FairPacketQueue queue(10000, 1 << 20);
  const unsigned short many = FairPacketQueue::kMostSenders + 3;
  for (unsigned short port = 1; port <= many; ++port) queue.push(packet(port, 0), 10);
  queue.push(packet(1, 1), 10);
  const auto all = taken(queue, 10000);
  ASSERT_EQ(all.size(), many + 1u);
  // The first sender's second packet comes after one packet of every sender
  // in the table and one of those sharing the last turn.
  EXPECT_EQ(all[FairPacketQueue::kMostSenders + 1], "1:1");
  EXPECT_EQ(queue.size(), 0u);
}

}  // namespace
}  // namespace osc
