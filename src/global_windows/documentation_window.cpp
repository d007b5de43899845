// The help window: opened at a page (or the page shown last), and turned to
// a requested page through "OpenDocumentation" when it is already open.
#include "app/pages.hpp"
#include "global_windows/global_windows.hpp"
#include "window_labels/window_labels.hpp"

namespace global_windows {
namespace {

std::string documentation_address(const std::optional<std::string>& page) {
  std::string address(app::pages::kDocumentation);
  if (page) address += "#" + *page;
  return address;
}

}  // namespace

boost::asio::awaitable<WindowResult> open_documentation_window(const app::AppHandle& app,
                                                               std::optional<std::string> page) {
  app::WindowOptions options;
  options.label = std::string(window_labels::to_string(window_labels::GlobalWindowLabels::Documentation));
  options.page = documentation_address(page);
  options.title = "Documentation";
  options.inner_size = app::Size{500, 500};
  options.min_inner_size = app::Size{300, 300};
  auto opened = co_await open_or_focus(app, std::move(options));
  if (!opened) co_return util::unexpected(std::move(opened.error()));
  if (*opened == app::OpenOutcome::Focused && page) {
    (void)app.events->emit_event(events::AppEvent::OpenDocumentation, events::Json(*page));
  }
  co_return std::monostate{};
}

}  // namespace global_windows
