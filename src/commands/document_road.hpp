#pragma once
// How command bodies reach documents and the global state actor: the calling
// window's document (window road), a document by number, and the global
// actor from the managed state.
#include <optional>

#include "commands/command_table.hpp"
#include "state/document/instance_actor.hpp"
#include "state/global_state/global_state_actor.hpp"

namespace commands {

boost::asio::awaitable<
    util::Expected<document_state::DocumentActorRef, document_state::GetDocumentInstanceActorFromWindowLabelError>>
document_of_window(const CommandCall& call);

boost::asio::awaitable<document_state::DocumentActorLookup> document_number_road(const CommandCall& call,
                                                                                 std::int32_t number);

// The document number the calling window's label names (MobileMain: 1), or
// the text of why it names none.
util::Expected<std::int32_t, std::string> document_number_in_label(const CommandCall& call);

// None before set-up has registered it.
std::optional<global_state::GlobalStateRef> global_state_of(const CommandCall& call);

// Asks the window `label` to close as its close button would: a document's
// window through its document (which keeps its script window while it stays
// open, and asks about unsaved changes), a global window at once.
void ask_window_to_close(const app::AppHandle& app, app_shell::ManagedState* managed, const std::string& label);

}  // namespace commands
