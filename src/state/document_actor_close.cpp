// Closing a document's windows and confirming that it may close when the
// application quits or restarts.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "dialogues/message_dialogs.hpp"
#include "state/document_close_request.hpp"
#include "state/document_instance_actor.hpp"

namespace document_state {

namespace {

constexpr const char* kWindowCheckPrefix = "Unable to verify whether this window can close: ";
constexpr const char* kDocumentCheckPrefix = "Unable to verify whether this document can close: ";
constexpr const char* kAppName = "Orvelle";

// Runs detached from its caller, so it takes its arguments by value; references could dangle once
// the caller has returned. Failing to find the actor and failing to deliver the message are both
// shown to the user.
runtime::Task<void> pass_close_request(app::AppHandle app, FindDocument find, std::string label, std::int32_t number) {
  auto actor = co_await get_document_instance_actor(find, number);
  if (!actor) {
    co_await dialogues::error_message_report(app, kDocumentCheckPrefix + actor.error().text());
    co_return;
  }
  // Reports only whether the request was delivered. The decision to close, with its questions, is
  // made in the actor's RequestCloseWindow handler.
  auto told = co_await actor->tell(RequestCloseWindow{std::move(label)});
  if (!told) co_await dialogues::error_message_report(app, kDocumentCheckPrefix + std::string(runtime::text(told.error())));
}

}  // namespace

void request_close_window(const app::AppHandle& app, FindDocument find, std::string label) {
  auto number = document_number_of_window(label);
  if (!number) {
    // The window's own label gives no document: say so and leave it open.
    std::string cause = number.error().kind == GetDocumentInstanceActorFromWindowLabelError::Kind::NotADocument
                            ? window_labels::DocumentIdFromWindowError{}.text()
                            : number.error().cause;
    boost::asio::co_spawn(app.executor, dialogues::error_message_report(app, kWindowCheckPrefix + cause),
                          boost::asio::detached);
    return;
  }
  boost::asio::co_spawn(app.executor, pass_close_request(app, std::move(find), std::move(label), *number),
                        boost::asio::detached);
}

// The view mode is looked up for the local user name, so another user's mode in the same show does
// not count.
bool DocumentInstanceActor::in_performance_mode() {
  return get_show_view_mode_from_show_file(show_file_or_default(), local_username()) == ShowViewMode::performanceMode;
}

// Returns true only when the user confirms. A dialogue that fails is reported without waiting and
// counts as a refusal, so a failure never lets a close or quit go ahead.
runtime::Task<bool> DocumentInstanceActor::confirm_with_warning(std::string title, std::string message,
                                                                std::string confirm, std::string cancel) {
  auto answer = co_await dialogues::warning_ok_cancel(context_.app, std::move(title), std::move(message),
                                                      std::move(confirm), std::move(cancel));
  if (answer) co_return *answer;
  dialogues::error_message_report_non_blocking(context_.app, answer.error());
  co_return false;
}

runtime::Task<void> DocumentInstanceActor::handle(RequestCloseWindow message) {
  const auto open = co_await document_window_labels();
  auto parsed = window_labels::parse_document_window_label(message.label);
  const bool is_script = parsed && parsed->window_type == DocumentWindowType::Pdf;
  // Closing the script window or the last open window closes the whole document. With two windows
  // open, closing one that is not the script closes just that window and asks nothing. A label
  // that does not parse counts as not being the script.
  const bool closes_document = is_script || open.size() < 2;
  if (!closes_document) {
    context_.app.desktop->close_window(message.label);
    co_return;
  }
  const std::string name = document_dialogue_name(paths_);
  // The questions run in sequence and any refusal ends the request with everything still open. An
  // unsaved document in performance mode therefore asks twice, and a saved one outside it asks
  // nothing.
  if (in_performance_mode() &&
      !co_await confirm_with_warning("Performance Mode",
                                     name + " is currently in Performance Mode. Are you sure you want to close this window?",
                                     "Close", "Cancel")) {
    co_return;
  }
  if (!saved_ && !co_await confirm_with_warning("Close File",
                                                "Are you sure you want to close this file without saving your changes?",
                                                "Close without saving", "Cancel")) {
    co_return;
  }
  // Reached only after every needed confirmation, since this closes the document as a whole.
  auto told = co_await context_.finalize_close(document_number_);
  if (!told) co_await dialogues::error_message_report(context_.app, told.error());
}

// Only answers whether this document agrees to the exit; it closes nothing itself. False means
// that the user refused or that a dialogue failed.
runtime::Task<bool> DocumentInstanceActor::handle(ConfirmAppExit message) {
  const std::string verb = message.restart ? "restart" : "quit";
  const std::string name = document_dialogue_name(paths_);
  if (in_performance_mode()) {
    // Brings the document's window forward before asking, so that the user can see which document
    // the question concerns.
    co_await focus_document_window();
    if (!co_await confirm_with_warning(
            "Performance Mode", name + " is currently in Performance Mode. Are you sure you want to " + verb + "?",
            message.restart ? "Restart" : "Quit", "Cancel")) {
      co_return false;
    }
  }
  if (saved_) co_return true;
  // The performance mode step may already have brought a window forward, so focus moves only if
  // none of them has it.
  co_await focus_document_window_unless_focused();
  co_return co_await confirm_with_warning(kAppName,
                                          std::string(message.restart ? "Restart " : "Quit ") + kAppName + " without saving?",
                                          "Close without saving", "Cancel");
}

}  // namespace document_state
