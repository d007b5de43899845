// Closing a document's windows and confirming that it may close when the
// application quits or restarts.
#include "dialogues/message_dialogs.hpp"
#include "runtime/spawn.hpp"
#include "state/document/close_request.hpp"
#include "state/document/instance_actor.hpp"

namespace document_state {

namespace {

// Decides whether a document's window may close and whether the document lets the application quit
// or restart. A close request starts from a window label, which gives a document number, then that
// document's actor, whose handler either closes the one window or treats the request as closing
// the whole document. In that case, and on exit, up to two questions are asked in a fixed order:
// Performance Mode first, unsaved changes second. Cancelling either one, or a dialogue that fails,
// counts as a refusal and leaves the document open.
constexpr const char* kWindowCheckPrefix = "Unable to verify whether this window can close: ";
constexpr const char* kDocumentCheckPrefix = "Unable to verify whether this document can close: ";
constexpr const char* kAppName = "Orvelle";

WarningTexts close_in_performance_mode(const std::string& name) {
  return {"Performance Mode", name + " is currently in Performance Mode. Are you sure you want to close this window?",
          "Close", "Cancel"};
}

WarningTexts close_unsaved() {
  return {"Close File", "Are you sure you want to close this file without saving your changes?",
          "Close without saving", "Cancel"};
}

WarningTexts exit_in_performance_mode(const std::string& name, bool restart) {
  return {"Performance Mode",
          name + " is currently in Performance Mode. Are you sure you want to " + (restart ? "restart" : "quit") + "?",
          restart ? "Restart" : "Quit", "Cancel"};
}

WarningTexts exit_unsaved(bool restart) {
  return {kAppName, std::string(restart ? "Restart " : "Quit ") + kAppName + " without saving?",
          "Close without saving", "Cancel"};
}

// Takes its arguments by value because it runs as a spawned task after request_close_window has
// returned. A failed lookup and a failed delivery both end up as text in report.
runtime::Task<void> pass_close_request(app::AppHandle app, FindDocument find, std::string label, std::int32_t number) {
  // Arguments of awaited calls are named locals: g++ 12 mishandles
  // temporaries inside co_await expressions that a coroutine skips.
  auto actor = co_await get_document_instance_actor(find, number);
  std::string report;
  if (actor) {
    // The label is copied, not moved, since a failed delivery still needs it to place the error
    // message.
    RequestCloseWindow request{label};
    auto told = co_await actor->tell(std::move(request));
    if (!told) report = kDocumentCheckPrefix + std::string(runtime::text(told.error()));
  } else {
    report = kDocumentCheckPrefix + actor.error().text();
  }
  // An empty report means the actor accepted the request; what happens to the window is then up to
  // its handler.
  if (!report.empty()) co_await dialogues::error_message_report(app, std::move(report), label);
}

}  // namespace

// Returns without waiting: the work or the error message runs as a spawned task, so a caller
// learns nothing about the outcome.
void request_close_window(const app::AppHandle& app, FindDocument find, std::string label) {
  auto number = document_number_of_window(label);
  if (!number) {
    // The window's own label gives no document: say so and leave it open.
    std::string cause = number.error().kind == GetDocumentInstanceActorFromWindowLabelError::Kind::NotADocument
                            ? window_labels::DocumentIdFromWindowError{}.text()
                            : number.error().cause;
    runtime::spawn(app.executor, dialogues::error_message_report(app, kWindowCheckPrefix + cause, label),
                   "report an unverifiable close");
    return;
  }
  runtime::spawn(app.executor, pass_close_request(app, std::move(find), std::move(label), *number),
                 "pass a close request");
}

// Reads the mode from the show document at each call instead of using the copy in cached_state_.
bool DocumentInstanceActor::in_performance_mode() {
  return get_show_view_mode_from_show_file(show_file_or_default(), local_username()) == ShowViewMode::performanceMode;
}

// True only when the user confirms. A dialogue error is shown without waiting for it and answered
// as a cancel, so a broken dialogue cannot discard unsaved work.
runtime::Task<bool> DocumentInstanceActor::confirm_with_warning(WarningTexts warning) {
  auto answer = co_await dialogues::warning_ok_cancel(context_.app, std::move(warning.title), std::move(warning.message),
                                                      std::move(warning.confirm), std::move(warning.cancel),
                                                      script_label());
  if (answer) co_return *answer;
  dialogues::error_message_report_non_blocking(context_.app, answer.error(), script_label());
  co_return false;
}

runtime::Task<void> DocumentInstanceActor::handle(RequestCloseWindow message) {
  const auto open = co_await document_window_labels();
  auto parsed = window_labels::parse_document_window_label(message.label);
  const bool is_script = parsed && parsed->window_type == DocumentWindowType::Pdf;
  // The script window stands for the document, as does the last window left. With three windows
  // open, closing the script closes the document; with two open, closing another window gives 2 <
  // 2, false, and just that window goes. A label that does not parse is treated as a window other
  // than the script.
  const bool closes_document = is_script || open.size() < 2;
  if (!closes_document) {
    context_.app.desktop->close_window(message.label);
    co_return;
  }
  // A document that is both in Performance Mode and unsaved gets two questions, and both must be
  // confirmed.
  if (in_performance_mode()) {
    WarningTexts warning = close_in_performance_mode(document_dialogue_name(paths_));
    if (!co_await confirm_with_warning(std::move(warning))) co_return;
  }
  if (!saved_) {
    WarningTexts warning = close_unsaved();
    if (!co_await confirm_with_warning(std::move(warning))) co_return;
  }
  auto told = co_await context_.finalize_close(document_number_);
  if (!told) co_await dialogues::error_message_report(context_.app, told.error(), script_label());
}

// Answers whether this document agrees to the exit and closes nothing itself; the restart flag
// changes only the wording. The window is brought forward before a question so that the user sees
// which document it concerns.
runtime::Task<bool> DocumentInstanceActor::handle(ConfirmAppExit message) {
  if (in_performance_mode()) {
    co_await focus_document_window();
    WarningTexts warning = exit_in_performance_mode(document_dialogue_name(paths_), message.restart);
    if (!co_await confirm_with_warning(std::move(warning))) co_return false;
  }
  // A saved document outside Performance Mode agrees here without any dialogue or change of focus.
  if (saved_) co_return true;
  co_await focus_document_window_unless_focused();
  WarningTexts warning = exit_unsaved(message.restart);
  co_return co_await confirm_with_warning(std::move(warning));
}

}  // namespace document_state
