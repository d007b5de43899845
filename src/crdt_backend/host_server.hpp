#pragma once
// Hosting a collaboration: a WebSocket server on a port the system chooses,
// whose accept loop gives every connection a handshake of its own (the
// host's half, up to the host's user approving the client) and then admits
// the approved clients one at a time, and a task that puts the host's
// version vectors on the broadcast channel every interval.
// Dropping the session's guard stops both; admitted clients live on until
// the document releases their own guards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crdt_backend/collaboration_document.hpp"
#include "crdt_backend/collaboration_limits.hpp"
#include "crdt_backend/ws_message.hpp"
#include "runtime/cancellation.hpp"
#include "util/expected.hpp"

namespace crdt_backend {

// Why hosting did not start. The variant name keeps its historic spelling.
struct StartCollaborationServerError {
  enum class Kind { TcpListnerError, AlreadyHosting, MissingSavedFile };
  Kind kind = Kind::TcpListnerError;
  std::string cause;  // the system's error, for TcpListnerError
  std::string text() const;
};

struct HostSettings {
  std::shared_ptr<HostDocument> document;
  // The host's application version; a client must introduce itself with
  // exactly this text.
  std::string version;
  runtime::Executor executor;
  CollaborationLimits limits;
  // All IPv4 interfaces; tests listen on loopback only.
  std::string listen_address = "0.0.0.0";
};

// What the document's hosting state keeps.
struct HostingSession {
  runtime::DropGuard server_guard;
  std::string address_text;  // "0.0.0.0:<port>"
  std::uint16_t port = 0;
  CollaborationSender broadcast;
};

// Binds the listener and starts the accept loop and the version-vector task.
util::Expected<HostingSession, StartCollaborationServerError> start_collaboration_server(HostSettings settings);

// "<base> <n>" for the first n from 2 that no taken name uses.
std::string next_available_collaborator_username(const std::string& base, const std::vector<std::string>& taken);

// The keys of the show's per-user settings, from its document JSON.
std::vector<std::string> known_usernames(const crdt_state::CrdtDocType& show);

// What the host tells a client it turns away, as the client shows it.
inline constexpr const char* kJoinRefusedReason = "The host declined the request to join this collaboration.";
inline constexpr const char* kJoinUnansweredReason = "The host did not answer the request to join in time.";

// What the host's user is told when a request to join went away unanswered:
// its time ran out, or the client left first.
std::string join_unanswered_notice(const JoinRequest& request);
std::string join_abandoned_notice(const JoinRequest& request);

}  // namespace crdt_backend
