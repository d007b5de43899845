/*
 * Reads a document's collaboration role and outgoing channel from whichever alternative its
 * connection holds, and tidies lists of user names.
 */
#include "state/document/collaboration.hpp"

#include <algorithm>

namespace document_state {

std::string_view role_text(CollaborationRole role) {
  switch (role) {
    case CollaborationRole::Host:
      return "host";
    case CollaborationRole::Client:
      return "client";
    case CollaborationRole::None:
      break;
  }
  return "none";
}

CollaborationRole role_of(const CollaborationConnection& connection) {
  if (std::holds_alternative<HostCollaboration>(connection)) return CollaborationRole::Host;
  if (std::holds_alternative<ClientCollaboration>(connection)) return CollaborationRole::Client;
  return CollaborationRole::None;
}

// The pointer leads into `connection` itself, so it must not be kept across a change of that
// connection; null means there is nobody to send to.
const crdt_backend::CollaborationSender* collaboration_sender(const CollaborationConnection& connection) {
  if (const auto* host = std::get_if<HostCollaboration>(&connection)) return &host->session.broadcast;
  if (const auto* client = std::get_if<ClientCollaboration>(&connection)) return &client->sender;
  return nullptr;
}

std::vector<std::string> normalized_usernames(std::vector<std::string> usernames) {
  // `std::unique` removes only neighbouring repeats, so sorting must come first: bo, al, bo
  // becomes al, bo, bo and then al, bo.
  std::stable_sort(usernames.begin(), usernames.end());
  usernames.erase(std::unique(usernames.begin(), usernames.end()), usernames.end());
  return usernames;
}

}  // namespace document_state
