#pragma once
// The OSC side of one open show, kept by its document actor: the server while
// one runs, what the server last reported, the received and sent message
// logs, the API's subscriptions, and the closing signal of the server last switched off (a new one
// binds only once that socket is closed).
#include <cstdint>
#include <optional>

#include "osc/api_subscriptions.hpp"
#include "osc/osc_logs.hpp"
#include "osc/osc_server.hpp"
#include "osc/server_status.hpp"

namespace document_state {

struct OscServerState {
  std::optional<osc::OscServer> server;
  osc::OscServerActiveStatus status;
  // Counts the servers started; only the current one's reports count.
  std::uint64_t generation = 0;
  std::optional<osc::ServerClosed> closing;
  osc::OscMessageLogs logs{nullptr, 0};
  // Outlives the server: switching it off or moving it keeps them.
  osc::OscSubscriptionTable subscriptions;
};

}  // namespace document_state
