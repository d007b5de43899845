#pragma once
// What the collaboration tasks ask of the document they serve. The document
// layer implements these over its document actor, which it finds again by
// number at each call: the tasks never hold the actor nor its replicas
// (they read values), and once the document is closed every call answers
// "gone" (nothing, false).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crdt/version_vector.hpp"
#include "crdt_backend/wire_protocol.hpp"
#include "crdt_backend/ws_message.hpp"
#include "crdt_state/crdt_doc_type.hpp"
#include "runtime/cancellation.hpp"
#include "runtime/task.hpp"

namespace crdt_backend {

using runtime::Task;

// Both sides: the replicas and where a peer's data goes.
class PeerDocument {
 public:
  virtual ~PeerDocument() = default;
  // The document's number, which names its windows (and log lines).
  virtual std::int32_t document_number() const = 0;
  // The version vector of what the replica of that kind holds; nothing when
  // gone.
  virtual Task<std::optional<crdt::VersionVector>> state_vv(CrdtDocKind kind) = 0;
  // A peer's update and its version vector; the document imports it and
  // passes it to its pages, never back to a peer. Waits only for room in
  // the document's mailbox.
  virtual Task<void> deliver_update(std::string peer, CrdtUpdateFrame frame) = 0;
  // A peer's version vector: the document sends the peer what it lacks.
  virtual Task<void> deliver_vv(std::string peer, VersionVectorFrame frame) = 0;
};

// Who asks to join, as the host's user sees it before admitting them.
struct JoinRequest {
  std::string client_name;  // the joining computer's name
  std::string username;
  std::string address;  // the peer's IP address
};

// A replica at one moment: its snapshot and the version vector it holds,
// taken together so that neither is newer than the other.
struct ReplicaSnapshot {
  Bytes snapshot;
  crdt::VersionVector vv;
};

class HostDocument : public PeerDocument {
 public:
  // Nothing when gone or when the replica cannot be exported.
  virtual Task<std::optional<ReplicaSnapshot>> snapshot(CrdtDocKind kind) = 0;
  // The names with per-user settings in the show.
  virtual Task<std::vector<std::string>> show_usernames() = 0;
  // Asks the host's user whether to admit the client; true to admit. Once
  // `withdrawn` is cancelled (the admission ran out of time, the client
  // left, hosting stopped) the question goes away unanswered and the
  // answer is false.
  virtual Task<bool> approve_join(JoinRequest request, runtime::CancellationToken withdrawn) = 0;
  virtual Task<std::vector<std::string>> active_usernames() = 0;
  // The script PDF as the document holds it now; nothing once it no longer
  // hosts.
  virtual Task<std::optional<Bytes>> bootstrap_pdf() = 0;
  // Records an admitted client; false when it could not (the guard is then
  // released, which ends the client's tasks).
  virtual Task<bool> add_client(std::string client_id, std::string username, runtime::DropGuard guard) = 0;
  virtual Task<void> remove_client(std::string client_id) = 0;
  // Pop-up messages in the document's windows.
  virtual void notify_success(std::string text) = 0;
  virtual void notify_failure(std::string text) = 0;
  // Tells the host's user why a request to join went away unanswered. They
  // may well have been away, so it stays until they dismiss it.
  virtual void notify_join_withdrawn(std::string text) = 0;
};

class ClientDocument : public PeerDocument {
 public:
  // Makes the document a client whose frames leave through `sender`;
  // releasing the guard ends the connection's tasks. False when the
  // document could not take it (the guard is then released).
  virtual Task<bool> become_client(CollaborationSender sender, runtime::DropGuard guard) = 0;
  virtual Task<void> set_active_usernames(std::vector<std::string> usernames) = 0;
  // Tells the user why the session ended; completes once they dismissed it.
  virtual Task<void> show_session_end(std::string message) = 0;
  // The document leaves the client role (when it still has it).
  virtual Task<void> end_client() = 0;
};

}  // namespace crdt_backend
