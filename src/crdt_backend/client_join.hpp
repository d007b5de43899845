#pragma once
// Joining a collaboration: connect to the host, introduce ourselves, settle
// a user-name conflict with the user, read the bootstrap (the script PDF and
// both documents as the host holds them), have a new document made from it,
// and start the client's send task, read loop and version-vector task.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "crdt_backend/collaboration_document.hpp"
#include "crdt_backend/collaboration_limits.hpp"
#include "util/expected.hpp"

namespace crdt_backend {

struct JoinCollaborationServerError {
  // Refused: the host turned the client away and said why, in words meant
  // for the user, which are the whole text.
  enum class Kind { WebSocketError, Timeout, DocumentInitError, BootstrapError, Refused };
  Kind kind = Kind::WebSocketError;
  std::string cause;
  std::string text() const;
};

// What the bootstrap gives the new document.
struct JoinBootstrap {
  Bytes pdf;
  Bytes show_snapshot;
  Bytes session_snapshot;
};

enum class UsernameChoice { Mirror, Collaborator, Cancelled };

// What the join asks of the application.
class JoinServices {
 public:
  virtual ~JoinServices() = default;
  // Asks the user how to join when the name is taken; the error is the
  // failure to ask at all.
  virtual Task<util::Expected<UsernameChoice, std::string>> choose_username(UsernameConflictMessage conflict) = 0;
  // Makes the client's document; the error is the text the join reports.
  virtual Task<util::Expected<std::shared_ptr<ClientDocument>, std::string>> create_document(JoinBootstrap bootstrap,
                                                                                           std::string username) = 0;
};

struct JoinSettings {
  std::string address;  // dotted IPv4
  std::uint16_t port = 0;
  std::string client_name;  // this computer's name
  std::string username;
  std::string version;  // ours; the host requires its own
  runtime::Executor executor;
  CollaborationLimits limits;
};

// Joins; on success the new document is a client and its tasks run.
Task<util::Expected<std::monostate, JoinCollaborationServerError>> join_collaboration_server(
    JoinSettings settings, std::shared_ptr<JoinServices> services);

// The username dialog's texts.
inline constexpr const char* kUsernameDialogTitle = "Username Already In Use";
inline constexpr const char* kMirrorButton = "Connect as Mirror";
std::string username_dialog_message(const UsernameConflictMessage& conflict);
std::string collaborator_button(const UsernameConflictMessage& conflict);

}  // namespace crdt_backend
