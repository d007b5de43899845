// Outgoing messages reach a real receiver: liblo's oscdump prints what it got.
#include "osc/osc_send.hpp"

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "osc/send_string.hpp"
#include "osc_test_support.hpp"

namespace osc {
namespace {

// oscdump on a loopback port, its messages without their time tags.
class Oscdump {
 public:
  explicit Oscdump(std::uint16_t port) : process_("oscdump -L " + std::to_string(port)) {
    // Waits at most 500 times 10 ms, about 5 s, for the port to be taken: a UDP datagram sent
    // before oscdump has bound it would be lost.
    for (int i = 0; i < 500 && !testing_support::udp_port_taken(port); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string next_message() {
    std::string line = process_.next_line();
    while (!line.empty() && line.back() == ' ') line.pop_back();
    const auto space = line.find(' ');
    // Cuts up to the first space, so "TAG /cue/stop" gives "/cue/stop"; a line without a space
    // comes back whole.
    return space == std::string::npos ? line : line.substr(space + 1);
  }

 private:
  testing_support::Subprocess process_;
};

TEST(OscSend, ACuesSendStringArrivesAtOscdumpAsTyped) {
  const std::uint16_t port = testing_support::free_udp_port();
  Oscdump dump(port);
  const Endpoint to{boost::asio::ip::address_v4::loopback(), port};
  for (const char* text : {"/cue/go 1 2.5 \"LX 1\"", "/cue/stop"}) {
    auto message = parse_osc_arguments(text);
    ASSERT_TRUE(message);
    ASSERT_TRUE(send_osc_message_to(to, *message));
  }
  // The tags ifs follow from the typed text: 1 is an int, 2.5 a float, and the quotes keep LX 1
  // one string.
  EXPECT_EQ(dump.next_message(), "/cue/go ifs 1 2.500000 \"LX 1\"");
  EXPECT_EQ(dump.next_message(), "/cue/stop");
}

TEST(OscSend, FailuresHaveTheirFixedTexts) {
  const Endpoint to{boost::asio::ip::address_v4::loopback(), testing_support::free_udp_port()};
  // The explicit length 4 keeps the zero byte in the address; the literal alone would end after
  // /a. An OSC string ends at its first zero byte, so this address cannot be encoded.
  auto unencodable = send_osc_message_to(to, Message{std::string("/a\0b", 4), {}});
  ASSERT_FALSE(unencodable);
  EXPECT_EQ(text(unencodable.error()), "Failed to encode OSC message packet");
  // Port 0 cannot be sent to.
  auto unsendable = send_osc_message_to(Endpoint{boost::asio::ip::address_v4::loopback(), 0},
                                        Message{"/a", {}});
  ASSERT_FALSE(unsendable);
  EXPECT_EQ(text(unsendable.error()), "Failed to bind to socket");
  // Nobody listening is no failure for UDP.
  EXPECT_TRUE(send_osc_message_to(to, Message{"/a", {}}));
}

}  // namespace
}  // namespace osc
