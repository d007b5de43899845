#pragma once
// One outgoing message of a collaboration connection, as the channels carry
// it to a connection's send task. Binary payloads are shared, so a frame put
// on the host's broadcast channel is not copied once per client.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/broadcast.hpp"

namespace crdt_backend {

struct WsMessage {
  enum class Kind { Text, Binary };
  Kind kind = Kind::Binary;
  std::string text;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;

  static WsMessage text_message(std::string text) { return {Kind::Text, std::move(text), nullptr}; }
  static WsMessage binary(std::vector<std::uint8_t> bytes) {
    return {Kind::Binary, {}, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
  }
};

// Host: one channel for every client. Client: one channel to the host.
inline constexpr std::size_t kCollaborationChannelCapacity = 100;
using CollaborationSender = runtime::BroadcastSender<WsMessage>;
using CollaborationReceiver = runtime::BroadcastReceiver<WsMessage>;

inline CollaborationSender make_collaboration_channel() {
  return CollaborationSender(kCollaborationChannelCapacity);
}

}  // namespace crdt_backend
