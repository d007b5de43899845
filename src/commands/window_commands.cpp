/*
 * Opens windows, links and dialogs for a page and answers null on success or a failure message.
 * Auxiliary windows belong to a document, so the calling window's label is first resolved to its
 * document id; the acknowledgements and documentation windows need no document. Links from the
 * page pass a prefix check before they reach the desktop, while the application's own website
 * address goes there directly.
 */
#include "commands/window_commands.hpp"

#include "app/await_callback.hpp"
#include "dialogues/message_dialogs.hpp"
#include "document_windows/new_document_aux_window.hpp"
#include "global_windows/global_windows.hpp"

namespace commands {
namespace {

using window_labels::DocumentWindowType;

CommandResult done_or_failure(const global_windows::WindowResult& result) {
  if (!result) return command_failure(result.error());
  return Json(nullptr);
}

// The calling window's document, then its auxiliary window of `kind`.
boost::asio::awaitable<CommandResult> open_aux_window(const CommandCall& call, DocumentWindowType kind) {
  // Either lookup can fail, for a label that does not parse or a window without a document, and
  // then no window is opened.
  auto label = window_labels::parse_window_label(call.window_label);
  if (!label) co_return command_failure_from(label.error());
  auto document = window_labels::document_id_from_window(*label);
  if (!document) co_return command_failure_from(document.error());
  auto opened = co_await document_windows::new_document_aux_window(*call.app, *document, kind);
  if (!opened) co_return command_failure_from(opened.error());
  co_return Json(nullptr);
}

boost::asio::awaitable<CommandResult> open_link(const app::AppHandle& app, const std::string& url) {
  // The desktop reports through a callback, which is turned into an awaitable here. The lambda
  // holds references, so the app and the address must stay alive until this coroutine has
  // finished; the callers keep them by awaiting it.
  auto opened = co_await app::await_callback<util::Expected<bool, std::string>>(
      [&app, &url](auto done) { app.desktop->open_url(url, std::move(done)); });
  if (!opened) co_return command_failure(opened.error());
  co_return Json(nullptr);
}

}  // namespace

// Looks at the start of the text only. An upper-case scheme, a leading space or a "file:" link is
// refused, and what follows the prefix is not examined.
bool is_openable_link(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://") || url.starts_with("mailto:");
}

boost::asio::awaitable<CommandResult> open_acknowledgements_window_command(CommandCall call) {
  co_return done_or_failure(co_await global_windows::open_acknowledgements_window(*call.app));
}

boost::asio::awaitable<CommandResult> open_documentation_window_command(CommandCall call) {
  co_return done_or_failure(
      co_await global_windows::open_documentation_window(*call.app, call.args.optional_text("documentationType")));
}

boost::asio::awaitable<CommandResult> open_widgets_window_command(CommandCall call) {
  co_return co_await open_aux_window(call, DocumentWindowType::Widgets);
}

boost::asio::awaitable<CommandResult> open_osc_log_window_command(CommandCall call) {
  co_return co_await open_aux_window(call, DocumentWindowType::OscLog);
}

boost::asio::awaitable<CommandResult> open_outgoing_osc_log_window_command(CommandCall call) {
  co_return co_await open_aux_window(call, DocumentWindowType::OutgoingOscLog);
}

boost::asio::awaitable<CommandResult> open_external_url_command(CommandCall call) {
  // A local copy, which open_link can refer to for as long as it is awaited.
  const std::string url = call.args.text("url");
  if (!is_openable_link(url)) co_return command_failure(std::string(kRefusedLinkText));
  co_return co_await open_link(*call.app, url);
}

boost::asio::awaitable<CommandResult> open_website_command(CommandCall call) {
  co_return co_await open_link(*call.app, call.app->context->website_url);
}

boost::asio::awaitable<CommandResult> report_error(CommandCall call) {
  // Nothing is awaited here, so the page gets its null without waiting for the user to close the
  // dialog.
  dialogues::error_message_report_non_blocking(*call.app, call.args.text("message"), call.window_label);
  co_return Json(nullptr);
}

}  // namespace commands
