/*
 * Runs the messages of a batch of packets one after another through optional steps: the native API
 * first, then the UI behaviour lookup, then its dispatch. The first step that settles a message
 * decides its status, which goes into the received log with the sender and time. The windows are
 * told once the batch is done, not per message.
 */
#include "osc/osc_router.hpp"

#include <chrono>
#include <mutex>
#include <optional>

#include "logging/log.hpp"

namespace osc {
namespace {

const logging::Target log_target("orvelle::osc::router");

// A sender that floods the show with control addresses fails most of them
// alike once the page cannot keep up: a failure is logged when none was
// in the last second, and the rest are counted into the next line logged.
class DispatchFailureLog {
 public:
  void add(const std::string& error) {
    using Clock = std::chrono::steady_clock;
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // Only a logged failure moves `last_`, so a steady flood still gets a line about once a
    // second: failures at 0, 0.3, 0.6 and 1.2 s log the first and the last, which reports 2 more.
    if (last_ && now - *last_ < std::chrono::seconds(1)) {
      ++unlogged_;
      return;
    }
    last_ = now;
    if (unlogged_ == 0) {
      log_target.error("Failed to dispatch OSC UI behaviour: {}", error);
    } else {
      log_target.error("Failed to dispatch OSC UI behaviour: {} ({} more since the last line)", error, unlogged_);
      unlogged_ = 0;
    }
  }

 private:
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_;
  std::uint64_t unlogged_ = 0;
};

DispatchFailureLog dispatch_failures;

std::string unknown_address(const Message& message) { return "Unknown OSC API address: " + message.address; }

}  // namespace

runtime::Task<OscMessageStatus> route_message(const Message& message, const Endpoint& sender,
                                              const RouteSteps& steps) {
  if (!message.address.starts_with(kOrvellePrefix)) {
    log_target.debug("Received unknown OSC message");
    co_return OscMessageStatus::ignored();
  }
  const bool wants_reply = message_requests_response(message.address);
  auto fail = [&](std::string error) {
    // The reply goes out before the text is moved into the status.
    if (wants_reply && steps.send_error) steps.send_error(sender, error);
    return OscMessageStatus::failed(std::move(error));
  };

  if (steps.native_api) {
    const NativeApiOutcome native = co_await steps.native_api(message, sender);
    if (native.kind == NativeApiOutcome::Kind::Handled) co_return OscMessageStatus::success();
    if (native.kind == NativeApiOutcome::Kind::Failed) co_return fail(native.error);
  }

  util::Expected<std::optional<Json>, std::string> behaviour =
      steps.ui_behavior ? steps.ui_behavior(message) : std::optional<Json>{};
  if (!behaviour) co_return fail(behaviour.error());
  // No error but no value either: neither step knew the address.
  if (!behaviour->has_value()) co_return fail(unknown_address(message));

  if (steps.dispatch_ui_behavior) {
    if (auto error = steps.dispatch_ui_behavior(**behaviour)) {
      dispatch_failures.add(*error);
      // This bypasses `fail`, so the sender gets no error reply; the detailed error goes to
      // `dispatch_failures` alone.
      co_return OscMessageStatus::failed("Could not dispatch OSC UI behaviour");
    }
  }
  co_return OscMessageStatus::success();
}

// `steps` and `logs` are held by reference across suspensions and must outlive the task.
runtime::Task<void> handle_osc_packets(std::vector<InboundPacket> packets, const RouteSteps& steps,
                                       OscMessageLogs& logs) {
  for (auto& packet : packets) {
    for (auto& message : flatten(std::move(packet.packet))) {
      OscMessageStatus status = co_await route_message(message, packet.sender, steps);
      // The message can be moved only now, since routing borrowed it until the await finished.
      logs.record_received({std::move(message), packet.sender, WallClock::now(), std::move(status)});
    }
  }
  logs.publish_received();
}

}  // namespace osc
