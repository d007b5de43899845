#pragma once
// The multicast DNS socket: UDP port 5353 shared with the system's own
// responder (address reuse), joined to 224.0.0.251 on every IPv4 interface
// that can carry multicast. Each packet comes with the interface it arrived
// on, so that answers name that interface's address; packets go out on one
// interface at a time. Use from one strand only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/asio/ip/udp.hpp>

#include "crdt_backend/mdns/dns_message.hpp"
#include "runtime/task.hpp"
#include "util/expected.hpp"

namespace crdt_backend::mdns {

inline constexpr std::uint16_t kMdnsPort = 5353;
inline constexpr const char* kMdnsGroup = "224.0.0.251";

struct NetworkInterface {
  unsigned index = 0;
  std::string name;
  std::array<std::uint8_t, 4> address{};
};

// IPv4 interfaces that are up, not loopback and carry multicast.
std::vector<NetworkInterface> multicast_interfaces();

struct ReceivedPacket {
  Bytes bytes;
  boost::asio::ip::udp::endpoint from;
  unsigned interface_index = 0;
};

class MdnsSocket {
 public:
  // Binds and joins the group on each interface; fails with the system's text.
  static util::Expected<std::unique_ptr<MdnsSocket>, std::string> open(runtime::Executor executor);

  const std::vector<NetworkInterface>& interfaces() const { return interfaces_; }
  const NetworkInterface* interface_by_index(unsigned index) const;

  // The next packet; throws when the socket is closed.
  runtime::Task<ReceivedPacket> receive();
  // To the group on one interface; errors are dropped (a link that went
  // away is no reason to stop).
  void send_multicast(const NetworkInterface& on, const Bytes& packet);
  // To one peer (legacy unicast answers).
  void send_to(const boost::asio::ip::udp::endpoint& peer, const Bytes& packet);
  void close();

 private:
  explicit MdnsSocket(runtime::Executor executor) : socket_(executor) {}
  boost::asio::ip::udp::socket socket_;
  std::vector<NetworkInterface> interfaces_;
};

}  // namespace crdt_backend::mdns
