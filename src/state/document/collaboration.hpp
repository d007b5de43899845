#pragma once
// The document's side of a collaboration: whether it hosts one (and what
// hosting holds: the server, the announcement, each admitted client's guard
// and user name) or joined one, and the role the pages are told. The tasks
// belong to the collaboration code; dropping this state stops them all.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "crdt_backend/host_server.hpp"
#include "crdt_backend/mdns/responder.hpp"
#include "crdt_backend/ws_message.hpp"
#include "runtime/cancellation.hpp"

namespace document_state {

enum class CollaborationRole { None, Host, Client };

// "none", "host", "client": the pages' form.
std::string_view role_text(CollaborationRole role);

struct HostCollaboration {
  crdt_backend::HostingSession session;  // the server's guard, address and broadcast channel
  std::string username;
  std::filesystem::path shw_file_path;
  // Absent when announcing failed; releasing it withdraws the announcement.
  std::unique_ptr<crdt_backend::mdns::MdnsRegistration> mdns_service;
  std::map<std::string, runtime::DropGuard> client_guards;
  std::map<std::string, std::string> client_usernames;
};

struct ClientCollaboration {
  crdt_backend::CollaborationSender sender;  // to the host
  runtime::DropGuard connection_guard;
};

using CollaborationConnection = std::variant<std::monostate, HostCollaboration, ClientCollaboration>;

CollaborationRole role_of(const CollaborationConnection& connection);

// Where the document's own frames go: every client (host) or the host
// (client); none in the role "none".
const crdt_backend::CollaborationSender* collaboration_sender(const CollaborationConnection& connection);

// Sorted by the strings' bytes, without repeats.
std::vector<std::string> normalized_usernames(std::vector<std::string> usernames);

}  // namespace document_state
