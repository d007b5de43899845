#pragma once
// The application-wide windows that exist at most once each: welcome, help
// and About. Each opener brings an open window to the front, or builds it.
#include <optional>
#include <string>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "app/app_handle.hpp"
#include "global_windows/documentation_geometry.hpp"
#include "util/expected.hpp"

namespace global_windows {

// Success, or the window framework's error text.
using WindowResult = util::Expected<std::monostate, std::string>;

boost::asio::awaitable<WindowResult> open_welcome_window(const app::AppHandle& app);
boost::asio::awaitable<WindowResult> open_acknowledgements_window(const app::AppHandle& app);
// `page`: a help page id, checked by the caller.
boost::asio::awaitable<WindowResult> open_documentation_window(const app::AppHandle& app,
                                                               std::optional<std::string> page);

// The help window's remembered geometry and last page from the settings;
// nothing (with a warning in the log) when the stored value does not read.
std::optional<DocumentationWindowGeometry> load_documentation_window_geometry(const app::AppHandle& app);
std::optional<std::string> load_documentation_last_page(const app::AppHandle& app);
void persist_documentation_window_geometry(const app::AppHandle& app, const DocumentationWindowGeometry& geometry);

// Opens or focuses one window; shared by every opener.
boost::asio::awaitable<util::Expected<app::OpenOutcome, std::string>> open_or_focus(const app::AppHandle& app,
                                                                                    app::WindowOptions options);
// Whether a window with this label is open.
boost::asio::awaitable<bool> window_exists(const app::AppHandle& app, const std::string& label);
// Brings an open window to the front; the error is the desktop's reason.
boost::asio::awaitable<WindowResult> focus_window(const app::AppHandle& app, const std::string& label);

}  // namespace global_windows
