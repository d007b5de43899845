#pragma once
// The tasks that serve an admitted connection until its session ends: on
// either side a send task (channel to socket) and a version-vector task; a
// receive loop on the host per client and a read loop on the client. Each
// watches a cancellation token whose guard the document keeps; every task
// of one connection ends only that connection, never the session of others.
#include <cstdint>
#include <memory>
#include <string>

#include "crdt_backend/collaboration_document.hpp"
#include "crdt_backend/ws_connection.hpp"
#include "runtime/cancellation.hpp"

namespace crdt_backend {

enum class Side { Host, Client };

// What a connection tells its peer when it fell too far behind its channel.
inline constexpr const char* kFellBehindReason = "The connection fell too far behind the collaboration";
// The client's end-of-session texts.
inline constexpr const char* kSessionEndTitle = "Session Disconnected";
inline constexpr const char* kServerClosedText = "Server has closed the collaboration session";
inline constexpr const char* kConnectionLostText =
    "The connection to the collaboration host was lost. Join again to go on working together.";
inline constexpr const char* kFellBehindText =
    "This computer fell too far behind the collaboration host and was disconnected. Join again to go on "
    "working together.";

// Forwards the channel to the socket until the token is cancelled (then it
// sends a close message) or a write fails. Falling more than the channel's
// capacity behind closes the connection instead of leaving it stale.
Task<void> run_send_task(std::shared_ptr<WsConnection> connection, CollaborationReceiver messages,
                         runtime::CancellationToken token, Side side);

// Puts both version vectors on the channel now and at every interval until
// the token is cancelled or the document is gone.
Task<void> run_version_vector_task(std::shared_ptr<PeerDocument> document, CollaborationSender channel,
                                   runtime::CancellationToken token, Clock::duration interval);

// Host, per client: hands what the client sends to the document under the
// client id; asks the document to remove the client when it ends.
Task<void> collaboration_server_recieve_loop(std::shared_ptr<WsConnection> connection,
                                             std::shared_ptr<HostDocument> document, runtime::CancellationToken token,
                                             std::string client_id, std::string host_version);

// Client: hands what the host sends to the document as the peer "Host"; when
// the session ends on the host's side it tells the user why, then the
// document leaves the client role.
Task<void> collaboration_client_read_loop(std::shared_ptr<WsConnection> connection,
                                          std::shared_ptr<ClientDocument> document, runtime::CancellationToken token);

inline constexpr const char* kHostPeer = "Host";

}  // namespace crdt_backend
