#pragma once
// The text form of OSC messages in the message logs: the address alone, or
// the address, one space and the arguments joined by ", ", for example
//   /orvelle/test 1, "LX 1", 0.5
// Text from the network is escaped here, so the logs always hold valid,
// printable UTF-8 whatever a peer sent.
#include <string>
#include <string_view>

#include "osc/osc_packet.hpp"

namespace osc {

std::string format_osc_arg(const Arg& arg);
std::string format_osc_message(const Message& message);
// The same with `more` as one further string argument after the message's own.
std::string format_osc_message(const Message& message, std::string_view more);

// Shortest decimal text that reads back as the same value, never with an
// exponent: 2.0 gives "2", 0.5 gives "0.5"; "NaN", "inf" and "-inf".
std::string plain_number_text(float value);
std::string plain_number_text(double value);

}  // namespace osc
