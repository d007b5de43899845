#pragma once
// One show's OSC server: a UDP socket bound to the show's listen address,
// whose datagrams are decoded and handed to the owner (the show's document
// actor) through one bounded queue, each sender's in the order they came
// and the senders in turn (fair_queue.hpp). A full queue drops packets of
// the sender holding the most and counts them rather than letting a flood
// grow memory or crowd the other senders out.
//
// A packet that comes alone while the owner is idle skips the queue: the
// owner handles it on the thread that read it, so a lone request and its
// reply wake no other thread.
//
// The server knows its owner only through `ServerOwner`, so it does not
// depend on the document layer. Dropping the `OscServer` stops it: the
// socket is closed, queued packets are dropped and the owner hears
// `Stopped`.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/udp.hpp>

#include "osc/osc_packet.hpp"
#include "osc/server_status.hpp"
#include "runtime/cancellation.hpp"
#include "runtime/task.hpp"

namespace osc {

using Endpoint = boost::asio::ip::udp::endpoint;

// A datagram can carry at most this much; the receive buffer holds it whole.
inline constexpr std::size_t kMaxDatagram = 65535;

inline constexpr std::string_view kPortZeroText = "port 0 cannot be used; choose a port from 1 to 65535";

struct InboundPacket {
  Packet packet;
  Endpoint sender;
};

// What an owner makes of a packet offered alone: handled at once (true, or
// false when the owner is gone), or taken with its answer still to come,
// which the server's forwarder awaits while the server goes on reading.
using TakenAlone = std::variant<bool, runtime::Task<bool>>;

// How a server reaches its owner. Each is called from the server's own
// tasks, one call at a time.
struct ServerOwner {
  // Takes packets in arrival order (one, or several that waited in the
  // queue); the server waits for it before handing over more. False: the
  // owner is gone and the server stops.
  std::function<runtime::Task<bool>(std::vector<InboundPacket>)> deliver;
  std::function<runtime::Task<void>(OscServerActiveStatus)> report_status;
  // Optional. Offered a packet that came alone (all before it delivered,
  // nothing else to read) on the thread that read it: an idle owner takes
  // it (moving from it) and handles it there; a busy one answers nothing
  // and leaves it, and it goes through the queue.
  std::function<std::optional<TakenAlone>(InboundPacket&)> take_alone;
};

struct ServerSettings {
  boost::asio::ip::address_v4 address = boost::asio::ip::address_v4::loopback();
  std::uint16_t port = 8006;
  // The queue between the socket and the owner, bounded by packets and by
  // the datagram bytes they came from.
  std::size_t queue_packets = 16384;
  std::size_t queue_bytes = 16 * 1024 * 1024;
  // What the socket asks the system to buffer (the system may cap it).
  int socket_receive_buffer = 4 * 1024 * 1024;
};

// Counters of one server, readable from any thread.
struct ServerCounters {
  std::uint64_t received = 0;   // datagrams that decoded as OSC
  std::uint64_t undecodable = 0;
  std::uint64_t dropped = 0;    // decoded, but the queue was full
};

// Completes once a server's socket is closed (or was never opened).
class ServerClosed {
 public:
  ServerClosed() = default;
  // False when `limit` ran out first.
  runtime::Task<bool> wait(std::chrono::steady_clock::duration limit) const;
  bool is_closed() const;

 private:
  friend class OscServer;
  struct State;
  explicit ServerClosed(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

class OscServer {
 public:
  // Binds and starts receiving on `executor`; the outcome reaches the owner
  // as `Listening` or `BindFailed`.
  static OscServer start(runtime::Executor executor, ServerSettings settings, ServerOwner owner);

  OscServer(OscServer&&) noexcept = default;
  OscServer& operator=(OscServer&&) noexcept = default;
  ~OscServer() = default;

  ServerCounters counters() const;
  // Stays valid after the server is dropped.
  ServerClosed closed() const;

  struct Shared;

 private:
  OscServer(runtime::DropGuard guard, std::shared_ptr<Shared> shared)
      : guard_(std::move(guard)), shared_(std::move(shared)) {}
  runtime::DropGuard guard_;
  std::shared_ptr<Shared> shared_;
};

// "127.0.0.1:8006", "[::1]:8006".
std::string endpoint_text(const Endpoint& endpoint);

}  // namespace osc
