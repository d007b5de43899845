#pragma once
// Document pop-up messages: short notices shown inside the pages, sent as
// "FailureMessage" and "SuccessMessage" events. A failure to emit is dropped.
#include <cstdint>
#include <string>

#include "app/app_handle.hpp"

namespace dialogues {

// "Error: " + message, to the window with that label.
void emit_failure_message(const app::AppHandle& app, const std::string& label, const std::string& message);
// The message unchanged, to the windows of one document.
void emit_failure_message_to_document(const app::AppHandle& app, int32_t document, const std::string& message);
void emit_success_message_to_document(const app::AppHandle& app, int32_t document, const std::string& message);

}  // namespace dialogues
