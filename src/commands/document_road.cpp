/*
 * Turns what a command call carries, its window label and managed state, into the actor that a
 * command body talks to. Documents are found through the label directly or through a number read
 * from it, and closing a window picks its way by the kind of label.
 */
#include "commands/document_road.hpp"

#include "state/app_shell/managed_state.hpp"
#include "state/document/app_link.hpp"
#include "state/document/close_request.hpp"
#include "window_labels/window_labels.hpp"

namespace commands {

boost::asio::awaitable<
    util::Expected<document_state::DocumentActorRef, document_state::GetDocumentInstanceActorFromWindowLabelError>>
document_of_window(const CommandCall& call) {
  co_return co_await document_state::get_document_instance_actor_from_window(
      document_state::find_document_in(call.managed), call.window_label);
}

// Needs a number, which `document_number_in_label` supplies for the calling window.
boost::asio::awaitable<document_state::DocumentActorLookup> document_number_road(const CommandCall& call,
                                                                                 std::int32_t number) {
  co_return co_await document_state::get_document_instance_actor(document_state::find_document_in(call.managed),
                                                                 number);
}

util::Expected<std::int32_t, std::string> document_number_in_label(const CommandCall& call) {
  auto label = window_labels::parse_window_label(call.window_label);
  if (!label) return util::unexpected(label.error().text());
  // Fails in two steps: the label may not parse, or it may parse but belong to no document.
  auto number = window_labels::document_id_from_window(*label);
  if (!number) return util::unexpected(number.error().text());
  return *number;
}

void ask_window_to_close(const app::AppHandle& app, app_shell::ManagedState* managed, const std::string& label) {
  auto parsed = window_labels::parse_window_label(label);
  // A label that does not parse also takes the direct branch below.
  if (parsed && std::holds_alternative<window_labels::DocumentWindowLabelStruct>(*parsed)) {
    document_state::request_close_window(app, document_state::find_document_in(managed), label);
  } else {
    app.desktop->close_window(label);
  }
}

std::optional<global_state::GlobalStateRef> global_state_of(const CommandCall& call) {
  // Without managed state there is nothing to ask; callers handle that like an actor that is not
  // registered yet.
  if (!call.managed) return std::nullopt;
  return call.managed->global_state();
}

}  // namespace commands
