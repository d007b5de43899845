#pragma once
// The document's script window: built once when the document is created, on
// the script page, placed and sized by the show's saved state. Its close
// requests never close it directly: they go to the document, which decides.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "app/app_handle.hpp"
#include "file_struct/view_settings.hpp"
#include "util/expected.hpp"

namespace document_windows {

struct NewOrvelleWindowError {
  enum class Kind { InvalidFileExtension, UrlInsteadOfFilePath, WindowBuild, MenuSetup };
  Kind kind;
  std::string detail;  // the URL, the framework's error or the menu's message
  std::string text() const;
};

inline constexpr const char* kNewFileTitle = "New File";
inline constexpr app::Size kScriptMinimumSize{800, 500};
inline constexpr app::Size kScriptDefaultSize{1080, 720};

struct ScriptWindowRequest {
  std::string label;
  // The saved state of the script window, open or not, gives its place and size.
  std::optional<file_struct::DocumentWindowState> saved_state;
  // Called on the main thread when the user asks to close the window.
  std::function<void(const std::string& label)> on_close_requested;
};

// The options the window is built with (kept apart so they can be checked).
app::WindowOptions script_window_options(ScriptWindowRequest request);

boost::asio::awaitable<util::Expected<std::monostate, NewOrvelleWindowError>> build_script_window(
    const app::AppHandle& app, ScriptWindowRequest request);

}  // namespace document_windows
