#pragma once
// Opening a document's auxiliary window (widgets, incoming or outgoing OSC
// log), or bringing it to the front when it is open.
#include <cstdint>
#include <string>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "app/app_handle.hpp"
#include "util/expected.hpp"
#include "window_labels/window_labels.hpp"

namespace document_windows {

struct NewDocumentAuxWindowError {
  enum class Kind { PdfWindowRequested, WindowBuildFailed };
  Kind kind;
  std::string framework_error;  // WindowBuildFailed
  std::string text() const;
};

boost::asio::awaitable<util::Expected<std::monostate, NewDocumentAuxWindowError>> new_document_aux_window(
    const app::AppHandle& app, int32_t document_number, window_labels::DocumentWindowType kind);

}  // namespace document_windows
