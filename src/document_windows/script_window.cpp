/*
 * Turns a request for a script window into window options, then hands these to the desktop and
 * waits for its answer. The request is moved along that path, so its close callback ends up inside
 * the window's event handler. An error carries a kind and a detail, which are joined into one
 * message only when its text is asked for.
 */
#include "document_windows/script_window.hpp"

#include "app/await_callback.hpp"
#include "app/pages.hpp"

namespace document_windows {

std::string NewOrvelleWindowError::text() const {
  switch (kind) {
    case Kind::InvalidFileExtension:
      return "Invalid file path extension. Only 'pdf' and 'shw' are supported.";
    case Kind::UrlInsteadOfFilePath:
      return "Url was given instead of a file path: " + detail;
    case Kind::WindowBuild:
      return "Failed to build the window: " + detail;
    case Kind::MenuSetup:
      return "Menu setup failed: " + detail;
  }
  return detail;
}

app::WindowOptions script_window_options(ScriptWindowRequest request) {
  app::WindowOptions options;
  options.label = request.label;
  options.page = std::string(app::pages::kScript);
  options.title = kNewFileTitle;
  options.min_inner_size = kScriptMinimumSize;
  if (const auto& state = request.saved_state) {
    // The saved extents are unsigned 32-bit and the window takes int, so a width of 3000000000 is
    // capped at 2147483647 instead of turning negative.
    options.inner_size = app::Size{static_cast<int>(std::min<std::uint32_t>(state->width, INT32_MAX)),
                                   static_cast<int>(std::min<std::uint32_t>(state->height, INT32_MAX))};
    options.position = app::Position{state->x, state->y};
  } else {
    options.inner_size = kScriptDefaultSize;
  }
  options.intercept_close = true;
  // The handler owns the callback, because the request is gone once this function returns. An
  // empty callback is skipped, since calling an empty std::function throws.
  options.on_event = [on_close = std::move(request.on_close_requested)](const app::WindowEvent& event) {
    if (event.kind == app::WindowEventKind::CloseRequested && on_close) on_close(event.label);
  };
  return options;
}

boost::asio::awaitable<util::Expected<std::monostate, NewOrvelleWindowError>> build_script_window(
    const app::AppHandle& app, ScriptWindowRequest request) {
  auto options = script_window_options(std::move(request));
  auto opened = co_await app::await_callback<app::OpenResult>(
      [&](auto done) { app.desktop->open_window(std::move(options), std::move(done)); });
  if (!opened) co_return util::unexpected(NewOrvelleWindowError{NewOrvelleWindowError::Kind::WindowBuild, opened.error()});
  co_return std::monostate{};
}

}  // namespace document_windows
