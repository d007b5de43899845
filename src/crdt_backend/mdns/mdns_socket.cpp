/*
 * Sets up and drives the UDP socket that multicast DNS traffic passes through. Opening sets the
 * sharing options, binds the port and joins the group on each usable interface; the interfaces
 * that joined form a list that does not change afterwards. Receiving uses recvmsg in place of
 * Asio's own receive, because the arrival interface is reported only in the control data. Sending
 * is best effort, and the interface for multicast is a setting of the whole socket, chosen anew
 * before each send.
 */
#include "crdt_backend/mdns/mdns_socket.hpp"

#include <cstring>
#include <memory>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <boost/asio/ip/multicast.hpp>

#include "runtime/close_on_exec.hpp"

namespace crdt_backend::mdns {
namespace {

namespace asio = boost::asio;
using udp = asio::ip::udp;

// The largest packet multicast DNS allows.
constexpr std::size_t kMaxPacket = 9000;

asio::ip::address_v4 address_of(const NetworkInterface& interface) {
  return asio::ip::address_v4(interface.address);
}

}  // namespace

std::vector<NetworkInterface> multicast_interfaces() {
  std::vector<NetworkInterface> found;
  ifaddrs* list = nullptr;
  // A failed listing looks the same as having no interfaces; open then reports that none carries
  // multicast.
  if (getifaddrs(&list) != 0) return found;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An entry can come without an address, so the pointer is checked before the family is read.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    const unsigned flags = entry->ifa_flags;
    if (!(flags & IFF_UP) || !(flags & IFF_MULTICAST) || (flags & IFF_LOOPBACK)) continue;
    NetworkInterface interface;
    interface.index = if_nametoindex(entry->ifa_name);
    interface.name = entry->ifa_name;
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    std::memcpy(interface.address.data(), &in->sin_addr, 4);
    // One address per interface: the first, as the system lists them.
    bool known = false;
    for (const auto& other : found) known = known || other.index == interface.index;
    // Index 0 means that the name lookup failed, for instance because the interface has just gone
    // away.
    if (!known && interface.index != 0) found.push_back(std::move(interface));
  }
  freeifaddrs(list);
  return found;
}

util::Expected<std::unique_ptr<MdnsSocket>, std::string> MdnsSocket::open(runtime::Executor executor) {
  // The constructor is private, so make_unique cannot reach it. Ownership from the start means
  // that each early return below also closes the socket.
  std::unique_ptr<MdnsSocket> socket(new MdnsSocket(std::move(executor)));
  auto& udp_socket = socket->socket_;
  boost::system::error_code error;
  udp_socket.open(udp::v4(), error);
  if (error) return util::unexpected(error.message());
  const int fd = udp_socket.native_handle();
  runtime::close_on_exec(fd);
  // Shared with the system's responder and other browsers on this machine.
  udp_socket.set_option(udp::socket::reuse_address(true), error);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
  // Asks the system to attach the arrival interface to each packet; without it receive() would
  // leave interface_index at 0.
  setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
  udp_socket.set_option(asio::ip::multicast::hops(255), error);
  udp_socket.set_option(asio::ip::multicast::enable_loopback(true), error);
  // The reuse options have to be set before this call, or the bind fails while another program
  // holds the port.
  udp_socket.bind(udp::endpoint(asio::ip::address_v4::any(), kMdnsPort), error);
  if (error) return util::unexpected(error.message());
  const auto group = asio::ip::make_address_v4(kMdnsGroup);
  for (auto& interface : multicast_interfaces()) {
    // An interface that cannot join is left out; opening fails only when none is left.
    udp_socket.set_option(asio::ip::multicast::join_group(group, address_of(interface)), error);
    if (!error) socket->interfaces_.push_back(std::move(interface));
  }
  if (socket->interfaces_.empty()) return util::unexpected(std::string("no network interface carries multicast"));
  return socket;
}

// The pointer leads into the socket's own list and is valid as long as the socket. Index 0, which
// a packet without interface data carries, is never in the list and gives null.
const NetworkInterface* MdnsSocket::interface_by_index(unsigned index) const {
  for (const auto& interface : interfaces_) {
    if (interface.index == index) return &interface;
  }
  return nullptr;
}

runtime::Task<ReceivedPacket> MdnsSocket::receive() {
  for (;;) {
    // Waits for readiness only and reads nothing. Closing the socket makes this wait throw, which
    // is how the loop ends.
    co_await socket_.async_wait(udp::socket::wait_read, asio::use_awaitable);
    ReceivedPacket packet;
    packet.bytes.resize(kMaxPacket);
    sockaddr_in from{};
    // Aligned for cmsghdr, because the CMSG macros read headers in place.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    iovec io{packet.bytes.data(), packet.bytes.size()};
    msghdr header{};
    header.msg_name = &from;
    header.msg_namelen = sizeof from;
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    // Readiness can be stale, and a blocking read would then hold up the executor's thread.
    const ssize_t received = recvmsg(socket_.native_handle(), &header, MSG_DONTWAIT);
    if (received < 0) continue;  // spurious wake-up or a transient error
    packet.bytes.resize(static_cast<std::size_t>(received));
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
        in_pktinfo info{};
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        packet.interface_index = static_cast<unsigned>(info.ipi_ifindex);
      }
    }
    std::array<std::uint8_t, 4> address{};
    // The address is already in network order, so its bytes are copied as they are; the port below
    // needs converting.
    std::memcpy(address.data(), &from.sin_addr, 4);
    packet.from = udp::endpoint(asio::ip::address_v4(address), ntohs(from.sin_port));
    co_return packet;
  }
}

void MdnsSocket::send_multicast(const NetworkInterface& on, const Bytes& packet) {
  boost::system::error_code error;
  // No suspension lies between this and the send, so on one strand no other send can change the
  // interface in between.
  socket_.set_option(asio::ip::multicast::outbound_interface(address_of(on)), error);
  if (error) return;
  socket_.send_to(asio::buffer(packet), udp::endpoint(asio::ip::make_address_v4(kMdnsGroup), kMdnsPort), 0, error);
}

// The outbound interface set for multicast does not apply here; the system's routing picks the way
// to the peer.
void MdnsSocket::send_to(const udp::endpoint& peer, const Bytes& packet) {
  boost::system::error_code error;
  socket_.send_to(asio::buffer(packet), peer, 0, error);
}

void MdnsSocket::close() {
  boost::system::error_code ignored;
  socket_.close(ignored);
}

}  // namespace crdt_backend::mdns
