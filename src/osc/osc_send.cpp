#include "osc/osc_send.hpp"

#include <boost/asio/ip/udp.hpp>

#include "logging/log.hpp"
#include "osc/osc_codec.hpp"

namespace osc {
namespace {

const logging::Target log_target("orvelle::osc::send");

}  // namespace

std::string_view text(SendOscMessageError error) {
  return error == SendOscMessageError::Encoding ? "Failed to encode OSC message packet" : "Failed to bind to socket";
}

util::Expected<std::monostate, SendOscMessageError> send_osc_message_to(runtime::Executor executor,
                                                                        const Endpoint& destination,
                                                                        const Message& message) {
  auto packet = encode_message(message);
  if (!packet) {
    log_target.warn("Could not encode an OSC message to {}: {}", endpoint_text(destination), text(packet.error()));
    return util::unexpected(SendOscMessageError::Encoding);
  }
  namespace ip = boost::asio::ip;
  const bool v6 = destination.address().is_v6();
  ip::udp::socket socket(executor);
  boost::system::error_code error;
  socket.open(v6 ? ip::udp::v6() : ip::udp::v4(), error);
  if (!error) close_on_exec(socket);
  if (!error) socket.bind(ip::udp::endpoint(v6 ? ip::udp::v6() : ip::udp::v4(), 0), error);
  if (!error) socket.send_to(boost::asio::buffer(*packet), destination, 0, error);
  boost::system::error_code ignored;
  socket.close(ignored);
  if (error) {
    log_target.warn("Could not send an OSC message to {}: {}", endpoint_text(destination), error.message());
    return util::unexpected(SendOscMessageError::Socket);
  }
  return std::monostate{};
}

}  // namespace osc
