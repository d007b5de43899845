#pragma once
// Every time limit of a collaboration in one place; tests shorten them.
#include <chrono>

namespace crdt_backend {

struct CollaborationLimits {
  using Duration = std::chrono::steady_clock::duration;
  // Host, each connection on its own: the upgrade request, the client's
  // Introduction, its answer to a user-name conflict, and the whole
  // admission, counted from the Introduction until the host's user has
  // answered (it must end inside the client's own wait for an answer to its
  // Introduction, `handshake_reply`).
  Duration upgrade = std::chrono::seconds(20);
  Duration introduction = std::chrono::seconds(20);
  Duration resolution = std::chrono::seconds(60);
  Duration admission = std::chrono::seconds(45);
  // Client: connecting with the upgrade, each handshake answer, and the
  // whole bootstrap.
  Duration connect = std::chrono::seconds(20);
  Duration handshake_reply = std::chrono::seconds(60);
  Duration bootstrap = std::chrono::seconds(20);
  // Both: version vectors out, and how long a silent connection lives
  // (keep-alive pings go out after half of it).
  Duration vv_interval = std::chrono::seconds(15);
  Duration idle = std::chrono::seconds(30);
};

}  // namespace crdt_backend
