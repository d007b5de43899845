#pragma once
// The one-line text form in which a cue's OSC extension writes the message it
// sends: an address and arguments separated by white space, for example
//   /cue/go 1 2.5 "LX 1"
// A double-quoted run (white space included) is one token, otherwise each run
// of non-white-space characters is one; quotes at either end of a token are
// dropped. Each argument is an int32 when it reads as one, else a float when
// it reads as one, else a string. Read by a hand-written scanner.
#include <string_view>

#include "osc/osc_packet.hpp"
#include "util/expected.hpp"

namespace osc {

inline constexpr std::string_view kEmptyOscText = "Invalid OSC, message cannot be empty";

// Fails with kEmptyOscText when the text holds no token.
util::Expected<Message, std::string> parse_osc_arguments(std::string_view text);

}  // namespace osc
