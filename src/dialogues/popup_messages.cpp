/*
 * Wraps each message as a JSON string and emits it on the application's event bus, addressed by
 * window label or by document number.
 */
#include "dialogues/popup_messages.hpp"

#include "menu_bar_and_events/event_bus.hpp"

namespace dialogues {

// The prefix is added here, so pass the bare text: "disk full" is sent as "Error: disk full".
void emit_failure_message(const app::AppHandle& app, const std::string& label, const std::string& message) {
  (void)events::emit_event_to(*app.events, label, events::AppEvent::FailureMessage, events::Json("Error: " + message));
}

void emit_failure_message_to_document(const app::AppHandle& app, int32_t document, const std::string& message) {
  (void)events::emit_event_to_document(*app.events, document, events::AppEvent::FailureMessage, events::Json(message));
}

void emit_success_message_to_document(const app::AppHandle& app, int32_t document, const std::string& message) {
  (void)events::emit_event_to_document(*app.events, document, events::AppEvent::SuccessMessage, events::Json(message));
}

}  // namespace dialogues
