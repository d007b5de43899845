#include "osc/osc_send.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include "logging/log.hpp"
#include "osc/osc_codec.hpp"

namespace osc {
namespace {

const logging::Target log_target("orvelle::osc::send");

// One datagram from a socket of its own, opened with plain system calls: it
// lives for one send, so the event loop never needs to know of it (which an
// Asio socket would register and unregister for every reply).
boost::system::error_code send_from_fresh_socket(const Bytes& packet, const Endpoint& destination) {
  const bool v6 = destination.address().is_v6();
  const int family = v6 ? AF_INET6 : AF_INET;
  auto last_error = [] { return boost::system::error_code(errno, boost::system::system_category()); };
  const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return last_error();
  boost::system::error_code error;
  const Endpoint any(v6 ? boost::asio::ip::address(boost::asio::ip::address_v6::any())
                        : boost::asio::ip::address(boost::asio::ip::address_v4::any()),
                     0);
  if (::bind(fd, any.data(), static_cast<socklen_t>(any.size())) != 0) error = last_error();
  if (!error && ::sendto(fd, packet.data(), packet.size(), 0, destination.data(),
                         static_cast<socklen_t>(destination.size())) < 0) {
    error = last_error();
  }
  ::close(fd);
  return error;
}

}  // namespace

std::string_view text(SendOscMessageError error) {
  return error == SendOscMessageError::Encoding ? "Failed to encode OSC message packet" : "Failed to bind to socket";
}

util::Expected<std::monostate, SendOscMessageError> send_osc_message_to(const Endpoint& destination,
                                                                        const Message& message) {
  auto packet = encode_message(message);
  if (!packet) {
    log_target.warn("Could not encode an OSC message to {}: {}", endpoint_text(destination), text(packet.error()));
    return util::unexpected(SendOscMessageError::Encoding);
  }
  if (const auto error = send_from_fresh_socket(*packet, destination)) {
    log_target.warn("Could not send an OSC message to {}: {}", endpoint_text(destination), error.message());
    return util::unexpected(SendOscMessageError::Socket);
  }
  return std::monostate{};
}

}  // namespace osc
