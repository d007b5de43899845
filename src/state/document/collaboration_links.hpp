#pragma once
// The collaboration tasks' way to a document: the host's and the client's
// document interfaces, each call one message to the document's actor. They
// hold the actor weakly, so a closed document answers "gone" instead of
// being kept alive by its own connections.
#include <cstdint>
#include <memory>

#include "app/app_handle.hpp"
#include "crdt_backend/collaboration_document.hpp"
#include "state/document/instance_actor.hpp"

namespace document_state {

std::shared_ptr<crdt_backend::HostDocument> host_document_link(runtime::WeakActorRef<DocumentInstanceActor> actor,
                                                               std::int32_t document_number, app::AppHandle app);
std::shared_ptr<crdt_backend::ClientDocument> client_document_link(runtime::WeakActorRef<DocumentInstanceActor> actor,
                                                                   std::int32_t document_number, app::AppHandle app);

// The host's question before a client may join, as its user sees it.
inline constexpr const char* kJoinRequestTitle = "Collaboration Request";
std::string join_request_text(const crdt_backend::JoinRequest& request);

}  // namespace document_state
