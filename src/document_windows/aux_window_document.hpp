#pragma once
// What the auxiliary-window opener needs of an open document. The document
// layer provides it; without one, windows open with their defaults and
// close at once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "file_struct/view_settings.hpp"
#include "window_labels/window_labels.hpp"

namespace document_windows {

struct AuxWindowDocument {
  // The saved geometry of one window kind (logical pixels), if any.
  std::function<boost::asio::awaitable<std::optional<file_struct::DocumentWindowState>>(
      window_labels::DocumentWindowType)>
      window_state;
  std::function<boost::asio::awaitable<std::optional<std::string>>()> widgets_title;
  // The user asked to close one of the document's windows; the document decides.
  std::function<void(const std::string& label)> request_close_window;
};

// The document with that number, or nothing when it is not open.
using FindAuxWindowDocument =
    std::function<boost::asio::awaitable<std::optional<AuxWindowDocument>>(int32_t document_number)>;

}  // namespace document_windows
