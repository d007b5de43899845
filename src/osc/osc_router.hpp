#pragma once
// How a show handles the OSC packets its server receives: bundles are taken
// apart in order, messages outside "/orvelle/" are ignored, the rest go to
// the native OSC API and then to the control addresses the page carries out;
// a failure goes back to the sender on "/orvelle/error" when the message
// asked for a reply, and every message lands in the received log with its
// outcome. The show supplies the steps (`RouteSteps`); this file holds only
// the order in which they are tried.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "osc/api_address.hpp"
#include "osc/osc_logs.hpp"
#include "osc/osc_packet.hpp"
#include "osc/osc_server.hpp"
#include "runtime/task.hpp"
#include "util/expected.hpp"

namespace osc {

// What the native OSC API made of a message.
struct NativeApiOutcome {
  enum class Kind { NotNative, Handled, Failed };
  Kind kind = Kind::NotNative;
  std::string error;  // Failed
};

struct RouteSteps {
  // The native OSC API; by default no message is a native request.
  std::function<runtime::Task<NativeApiOutcome>(const Message&, const Endpoint& sender)> native_api;
  // The page behaviour of a control address, none, or an error text; by
  // default there is none.
  std::function<util::Expected<std::optional<Json>, std::string>(const Message&)> ui_behavior;
  // Sends a behaviour to the show's script window; the error text when it could not.
  std::function<std::optional<std::string>(const Json& behaviour)> dispatch_ui_behavior;
  // Sends an error text to a sender on the error address.
  std::function<void(const Endpoint& sender, const std::string& error)> send_error;
};

runtime::Task<OscMessageStatus> route_message(const Message& message, const Endpoint& sender,
                                              const RouteSteps& steps);

// Routes every message of each packet in order and records each in the
// received log with the time its handling finished; the log then goes to the
// windows once.
runtime::Task<void> handle_osc_packets(std::vector<InboundPacket> packets, const RouteSteps& steps,
                                       OscMessageLogs& logs);

}  // namespace osc
