#pragma once
// Waiting for a cancellation token as an event: a task that must do
// something when it is told to stop (send a goodbye, report) races this wait
// against its other work with Asio's awaitable operators, instead of being
// stopped wherever it happens to be suspended.
#include <cstdint>

#include "runtime/cancellation.hpp"
#include "runtime/channel.hpp"

namespace runtime {

// Completes when the token is cancelled (at once when it already is). A
// token that can never be cancelled makes it wait until its own task is.
inline Task<void> wait_cancelled(CancellationToken token) {
  Channel<Unit> signal(1);
  struct Registration {
    CancellationToken token;
    std::uint64_t id = 0;
    ~Registration() { token.remove_callback(id); }
  } registration{token, token.on_cancel([signal]() mutable { signal.close(); })};
  co_await signal.receive();
}

}  // namespace runtime
