#pragma once
// Sending one OSC message: encoded, then sent as one datagram from a socket
// opened for this send alone (any local address, a port the system picks)
// and closed afterwards, so no sending state is shared between callers.
#include <string_view>
#include <variant>

#include "osc/osc_packet.hpp"
#include "osc/osc_server.hpp"
#include "util/expected.hpp"

namespace osc {

enum class SendOscMessageError { Encoding, Socket };
// "Failed to encode OSC message packet" or "Failed to bind to socket" (also
// when the datagram could not be sent).
std::string_view text(SendOscMessageError error);

// Blocking, but a UDP send does not wait for the peer.
util::Expected<std::monostate, SendOscMessageError> send_osc_message_to(const Endpoint& destination,
                                                                        const Message& message);

}  // namespace osc
