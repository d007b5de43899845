// The document's collaboration state: hosting (the server, its announcement,
// the admitted clients and their names), joining as a client, the active
// user names, and the role, client-count and presence events.
#include "crdt_backend/host_server.hpp"
#include "crdt_backend/server_discovery.hpp"
#include "crdt_backend/wire_protocol.hpp"
#include "dialogues/message_dialogs.hpp"
#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "state/document/collaboration_links.hpp"
#include "state/document/instance_actor.hpp"
#include "state/document/log_targets.hpp"

namespace document_state {
namespace {

using crdt_backend::StartCollaborationServerError;
using StartError = StartCollaborationServerError::Kind;

// Keeps the document's part in a shared session as one variant, collaboration_, which holds
// nothing, a host or a client. The host state owns the server session, the announcement and the
// guards and names of admitted clients, so assigning another state is what ends them. Handlers
// change the variant first and send events afterwards, because the role, the client count and the
// host's list of names are worked out from it at that moment. Requests meant for a host give zero,
// null, false or no value in the other states.
constexpr const char* kNotAHostText = "Failed to add client handler: This document is not a host";
constexpr const char* kMdnsFailureText = "Failed to start mDNS service, service discovery unavailable: ";

}  // namespace

// Shared by the plain start and the save-and-start handlers. Each error return comes before
// collaboration_ is assigned, so a refused or failed start leaves the earlier state as it was.
util::Expected<std::string, StartCollaborationServerError> DocumentInstanceActor::start_collaboration_server_inner(
    const std::string& username) {
  if (std::holds_alternative<HostCollaboration>(collaboration_)) {
    return util::unexpected(StartCollaborationServerError{StartError::AlreadyHosting, {}});
  }
  // The host state stores the file path, and the path is dereferenced below without another check.
  if (!paths_.file_path) return util::unexpected(StartCollaborationServerError{StartError::MissingSavedFile, {}});

  crdt_backend::HostSettings settings;
  settings.document = host_document_link(self_, document_number_, context_.app);
  settings.version = context_.app.context->package.version_text;
  settings.executor = context_.app.executor;
  settings.listen_address = context_.collaboration_listen_address;
  // Without admission limits in the context, the defaults in HostSettings stay in force.
  if (context_.collaboration_admission) settings.limits.admission = *context_.collaboration_admission;
  auto started = crdt_backend::start_collaboration_server(std::move(settings));
  if (!started) return util::unexpected(std::move(started.error()));

  // Stays null when announcing is switched off or registration fails. Hosting goes on either way:
  // a failed registration shows a message, and clients can still use the returned address.
  std::unique_ptr<crdt_backend::mdns::MdnsRegistration> announcement;
  if (context_.announce_collaboration) {
    // The announcement carries the port the started server reports, which is why the server has to
    // be running first.
    crdt_backend::mdns::ServiceDescription service{crdt_backend::kCollaborationServiceType,
                                                   crdt_backend::kCollaborationInstanceName,
                                                   started->port,
                                                   {"path=/"},
                                                   {}};
    auto registered = crdt_backend::mdns::register_service(context_.app.executor, std::move(service));
    if (registered) {
      announcement = std::move(*registered);
    } else {
      dialogues::error_message(context_.app, kMdnsFailureText + registered.error(), script_label());
    }
  }
  // Copied out now because the session that holds it is moved into the state on the next line.
  const std::string address = started->address_text;
  collaboration_ = HostCollaboration{std::move(*started), username, *paths_.file_path, std::move(announcement), {}, {}};
  // With no clients yet, this makes the host's own name the whole list of active users.
  refresh_host_collaboration_presence();
  emit_collaboration_client_count();
  emit_collaboration_role();
  return address;
}

runtime::Task<util::Expected<std::string, StartCollaborationServerError>> DocumentInstanceActor::handle(
    StartCollaborationServer message) {
  co_return start_collaboration_server_inner(message.username);
}

runtime::Task<util::Expected<std::string, std::string>> DocumentInstanceActor::handle(
    SaveAndStartCollaborationServer message) {
  // The save comes first because the start refuses a document without a file path. A failed save
  // returns its own error and starts no server; a failed start after a good save does not undo the
  // save.
  SaveShwFile save{std::move(message.show), std::move(message.pdf), std::move(message.path)};
  auto saved = co_await handle(std::move(save));
  if (!saved) co_return util::unexpected(std::move(saved.error()));
  auto started = start_collaboration_server_inner(message.username);
  if (!started) co_return util::unexpected(started.error().text());
  co_return std::move(*started);
}

runtime::Task<void> DocumentInstanceActor::handle(StopCollaborationServer) {
  // Dropping the state stops the server, closes every client and withdraws
  // the announcement (or ends this document's own connection to a host).
  collaboration_ = std::monostate{};
  // Cleared after the state is gone. The two events that follow then report the new role and a
  // client count of 0.
  set_active_collaboration_usernames({});
  emit_collaboration_client_count();
  emit_collaboration_role();
  co_return;
}

// The guard lives inside the client state, so the connection's tasks last until collaboration_ is
// given another value. Whatever state was held before is dropped here.
bool DocumentInstanceActor::handle(BecomeCollaborationClient message) {
  collaboration_ = ClientCollaboration{std::move(message.sender), std::move(message.guard)};
  emit_collaboration_role();
  return true;
}

void DocumentInstanceActor::handle(EndCollaborationClient) {
  // An end message that arrives when the document is no longer a client, for instance after it has
  // begun hosting, must not tear down the current state.
  if (!std::holds_alternative<ClientCollaboration>(collaboration_)) return;
  collaboration_ = std::monostate{};
  set_active_collaboration_usernames({});
  emit_collaboration_role();
}

std::size_t DocumentInstanceActor::handle(GetCollaborationClientCount) {
  const auto* host = std::get_if<HostCollaboration>(&collaboration_);
  return host ? host->client_guards.size() : 0;
}

SharedPdf DocumentInstanceActor::handle(GetCollaborationBootstrapPdf) {
  if (!std::holds_alternative<HostCollaboration>(collaboration_)) return nullptr;
  return pdf_;
}

// Gives no value when the replica is absent or the export fails; the failure is only logged, so
// the requester has to handle an empty answer.
std::optional<crdt_backend::ReplicaSnapshot> DocumentInstanceActor::handle(GetCollaborationSnapshot message) {
  auto replica = doc(message.kind);
  if (!replica) return std::nullopt;
  auto snapshot = replica->export_snapshot();
  if (!snapshot) {
    collab_log().warn("Failed to export snapshot: {}", snapshot.error().message());
    return std::nullopt;
  }
  // Export and state_vv() follow each other with no suspension between them, so no other message
  // to this actor can come in between and the data and its version belong together.
  return crdt_backend::ReplicaSnapshot{std::move(*snapshot), replica->state_vv()};
}

std::vector<std::string> DocumentInstanceActor::handle(GetShowUsernames) {
  auto show = doc(crdt_state::CrdtDocKind::Show);
  return show ? crdt_backend::known_usernames(*show) : std::vector<std::string>{};
}

std::optional<std::string> DocumentInstanceActor::handle(GetCollaborationServerSocketAddress) {
  const auto* host = std::get_if<HostCollaboration>(&collaboration_);
  if (!host) return std::nullopt;
  return host->session.address_text;
}

bool DocumentInstanceActor::handle(AddClientHandlerToServerHost message) {
  auto* host = std::get_if<HostCollaboration>(&collaboration_);
  if (!host) {
    dialogues::error_message_report_non_blocking(context_.app, kNotAHostText, script_label());
    return false;  // the guard goes with the message, ending the client's tasks
  }
  // A repeated client id replaces the earlier entry: admitting id 7 twice leaves one guard and one
  // name, counts as 1, and drops the first guard.
  host->client_guards.insert_or_assign(message.client_id, std::move(message.guard));
  host->client_usernames.insert_or_assign(message.client_id, std::move(message.username));
  collab_log().info("Collaboration client {} admitted", message.client_id);
  // Must follow both insertions, or the list sent out would lack the new client.
  refresh_host_collaboration_presence();
  emit_collaboration_client_count();
  return true;
}

void DocumentInstanceActor::handle(RemoveClientHandlerFromServerHost message) {
  auto* host = std::get_if<HostCollaboration>(&collaboration_);
  if (!host) return;
  // Holds the guard until the handler returns, so the client's tasks are released only after the
  // maps, the sync state and the presence list have stopped mentioning it.
  runtime::DropGuard released;
  if (auto found = host->client_guards.find(message.client_id); found != host->client_guards.end()) {
    released = std::move(found->second);
    host->client_guards.erase(found);
  }
  // An unknown id erases nothing here and is no error; presence and count are still sent.
  host->client_usernames.erase(message.client_id);
  remove_external_peer_sync_state(crdt_sync_, message.client_id);
  refresh_host_collaboration_presence();
  emit_collaboration_client_count();
}

void DocumentInstanceActor::set_active_collaboration_usernames(std::vector<std::string> usernames) {
  // Normalised before the comparison because the stored list is normalised too; comparing raw
  // names could raise an event for a list that has not really changed.
  usernames = normalized_usernames(std::move(usernames));
  if (usernames == active_collaboration_usernames_) return;
  active_collaboration_usernames_ = std::move(usernames);
  (void)events::emit_event_to_document(*context_.app.events, document_number_,
                                       events::AppEvent::CollaborationPresenceChange,
                                       nlohmann::ordered_json(active_collaboration_usernames_));
}

// Rebuilds the list from the host state, the host's name first and then one name per client: a
// host "A" with clients "B" and "C" passes on three names. Outside hosting it does nothing.
void DocumentInstanceActor::refresh_host_collaboration_presence() {
  const auto* host = std::get_if<HostCollaboration>(&collaboration_);
  if (!host) return;
  std::vector<std::string> names{host->username};
  for (const auto& [id, name] : host->client_usernames) names.push_back(name);
  set_active_collaboration_usernames(std::move(names));
  // Sent on every refresh: a client that joined under a name already
  // present still learns who is here.
  const crdt_backend::WsTextMessageStruct presence = crdt_backend::PresenceUpdateMessage{active_collaboration_usernames_};
  // Built from the stored list, so it has to come after the call that updates it; clients and the
  // document's own windows then get the same normalised names.
  host->session.broadcast.send(crdt_backend::WsMessage::text_message(crdt_backend::to_text(presence)));
}

void DocumentInstanceActor::emit_collaboration_role() {
  (void)events::emit_event_to_document(*context_.app.events, document_number_,
                                       events::AppEvent::CollaborationRoleChange,
                                       nlohmann::ordered_json(std::string(role_text(role_of(collaboration_)))));
}

// A document that is not hosting reports 0, which is how the count resets after a stop.
void DocumentInstanceActor::emit_collaboration_client_count() {
  const auto* host = std::get_if<HostCollaboration>(&collaboration_);
  (void)events::emit_event_to_document(*context_.app.events, document_number_,
                                       events::AppEvent::CollaborationClientCountChange,
                                       nlohmann::ordered_json(host ? host->client_guards.size() : 0));
}

}  // namespace document_state
