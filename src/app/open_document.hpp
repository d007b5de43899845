#pragma once
// What the rooms below the document actor need of an open show: the
// auxiliary-window opener (saved window states, the widgets title, close
// requests) and the menu's save items (whether a save runs). The document
// layer provides it; every function asks the document's actor. Without it,
// windows open with their defaults and close at once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "file_struct/view_settings.hpp"
#include "window_labels/window_labels.hpp"

namespace app {

struct OpenDocument {
  // The saved geometry of one window kind (logical pixels), if any.
  std::function<boost::asio::awaitable<std::optional<file_struct::DocumentWindowState>>(
      window_labels::DocumentWindowType)>
      window_state;
  std::function<boost::asio::awaitable<std::optional<std::string>>()> widgets_title;
  // The user asked to close one of the document's windows; the document
  // decides. Waits until the document has the request; false when it cannot
  // take it (the document is gone), so the caller closes the window itself.
  std::function<boost::asio::awaitable<bool>(const std::string& label)> request_close_window;
  // Whether a save of the show is running; none when the document cannot say.
  std::function<boost::asio::awaitable<std::optional<bool>>()> save_in_progress;
};

// The document with that number, or nothing when it is not open.
using FindOpenDocument =
    std::function<boost::asio::awaitable<std::optional<OpenDocument>>(int32_t document_number)>;

}  // namespace app
