/*
 * Wraps the desktop's callback-style window calls as awaitables and builds the welcome and
 * acknowledgements windows on them. Those openers fill in options, pass them to one shared
 * function and drop the detail of whether the window was built or focused, keeping only success or
 * the error text.
 */
#include "global_windows/global_windows.hpp"

#include <algorithm>

#include "app/await_callback.hpp"
#include "app/pages.hpp"
#include "window_labels/window_labels.hpp"

namespace global_windows {
namespace {

using window_labels::GlobalWindowLabels;

app::WindowOptions global_window(GlobalWindowLabels label, std::string_view page, std::string title,
                                 app::Size min_size) {
  app::WindowOptions options;
  options.label = std::string(window_labels::to_string(label));
  options.page = std::string(page);
  options.title = std::move(title);
  options.min_inner_size = min_size;
  return options;
}

}  // namespace

// The options are taken by value, so they stay alive in this coroutine while it waits. The outcome
// is passed on because the help window sends its page only to a window that was focused.
boost::asio::awaitable<util::Expected<app::OpenOutcome, std::string>> open_or_focus(const app::AppHandle& app,
                                                                                    app::WindowOptions options) {
  co_return co_await app::await_callback<app::OpenResult>(
      [&app, &options](auto done) { app.desktop->open_window(std::move(options), std::move(done)); });
}

// The answer is a snapshot: a window may open or close before the caller acts on it, so opening
// still goes through open_or_focus, whose outcome is the one to trust.
boost::asio::awaitable<bool> window_exists(const app::AppHandle& app, const std::string& label) {
  auto labels = co_await app::await_callback<std::vector<std::string>>(
      [&app](auto done) { app.desktop->window_labels(std::move(done)); });
  co_return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// Both arguments are held by reference across the wait, so the caller must keep them alive until
// it ends.
boost::asio::awaitable<WindowResult> focus_window(const app::AppHandle& app, const std::string& label) {
  co_return co_await app::await_callback<WindowResult>(
      [&app, &label](auto done) { app.desktop->focus_window(label, std::move(done)); });
}

boost::asio::awaitable<WindowResult> open_welcome_window(const app::AppHandle& app) {
  auto opened = co_await open_or_focus(
      app, global_window(GlobalWindowLabels::Welcome, app::pages::kWelcome, app.context->product_name, {850, 540}));
  if (!opened) co_return util::unexpected(std::move(opened.error()));
  co_return std::monostate{};
}

boost::asio::awaitable<WindowResult> open_acknowledgements_window(const app::AppHandle& app) {
  auto opened = co_await open_or_focus(
      app, global_window(GlobalWindowLabels::Acknowledgements, app::pages::kAcknowledgements,
                         app.context->product_name + " - Acknowledgements & Legal", {800, 500}));
  if (!opened) co_return util::unexpected(std::move(opened.error()));
  co_return std::monostate{};
}

}  // namespace global_windows
