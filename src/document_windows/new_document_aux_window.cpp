#include "document_windows/new_document_aux_window.hpp"

#include <algorithm>

#include "app/pages.hpp"
#include "dialogues/message_dialogs.hpp"
#include "global_windows/global_windows.hpp"
#include "runtime/spawn.hpp"

namespace document_windows {
namespace {

using window_labels::DocumentWindowType;

struct AuxKind {
  DocumentWindowType type;
  std::string_view page;
  std::string_view title;
  std::string_view name;  // in the text of a failed focus
  app::Size min_size;
};

constexpr AuxKind kAuxKinds[] = {
    {DocumentWindowType::Widgets, app::pages::kWidgets, "Widgets", "a widgets window", {320, 220}},
    {DocumentWindowType::OscLog, app::pages::kOscLog, "OSC Log", "an OSC log window", {400, 300}},
    {DocumentWindowType::OutgoingOscLog, app::pages::kOscLog, "Outgoing OSC Log", "an outgoing OSC log window",
     {400, 300}},
};

const AuxKind* aux_kind(DocumentWindowType type) {
  for (const auto& kind : kAuxKinds)
    if (kind.type == type) return &kind;
  return nullptr;
}

// Saved sizes come from show files; keep them within what a window can be.
int clamp_extent(uint32_t extent) { return static_cast<int>(std::min<uint32_t>(std::max<uint32_t>(extent, 1), 32767)); }

boost::asio::awaitable<std::optional<app::OpenDocument>> find_document(const app::AppHandle& app, int32_t number) {
  if (!app.find_document) co_return std::nullopt;
  co_return co_await app.find_document(number);
}

// Takes its own copy of the handle: the window (and the handler that started
// this) may be gone before it finishes.
runtime::Task<void> close_through_document(app::AppHandle app, int32_t number, std::string label) {
  auto document = co_await find_document(app, number);
  if (document && document->request_close_window && co_await document->request_close_window(label)) co_return;
  app.desktop->close_window(label);
}

// A close request goes to the document, which closes the window at once
// when another of its windows remains; without a document it just closes.
void hand_close_to_document(const app::AppHandle& app, int32_t number, std::string label) {
  runtime::spawn(app.executor, close_through_document(app, number, std::move(label)), "close auxiliary window");
}

}  // namespace

std::string NewDocumentAuxWindowError::text() const {
  if (kind == Kind::PdfWindowRequested)
    return "PDF view windows have a dedicated builder and cannot be opened as auxiliary windows";
  return "Failed to build the window: " + framework_error;
}

boost::asio::awaitable<util::Expected<std::monostate, NewDocumentAuxWindowError>> new_document_aux_window(
    const app::AppHandle& app, int32_t document_number, DocumentWindowType type) {
  const AuxKind* kind = aux_kind(type);
  if (!kind) co_return util::unexpected(NewDocumentAuxWindowError{NewDocumentAuxWindowError::Kind::PdfWindowRequested, {}});

  app::WindowOptions options;
  options.label = window_labels::to_string(window_labels::DocumentWindowLabelStruct{document_number, type});
  // An open window is only brought to the front; when it cannot be, the
  // user is told (the caller sees success either way).
  if (co_await global_windows::window_exists(app, options.label)) {
    auto focused = co_await global_windows::focus_window(app, options.label);
    if (!focused) {
      const std::string script =
          window_labels::to_string(window_labels::DocumentWindowLabelStruct{document_number, DocumentWindowType::Pdf});
      dialogues::error_message(app,
                               "Error, it seems there is " + std::string(kind->name) +
                                   " already open but unable to be focused: " + focused.error(),
                               script);
    }
    co_return std::monostate{};
  }
  options.page = std::string(kind->page);
  options.title = std::string(kind->title);
  options.min_inner_size = kind->min_size;
  options.inner_size = app::Size{600, 400};
  if (auto document = co_await find_document(app, document_number)) {
    if (auto state = co_await document->window_state(type)) {
      options.inner_size = app::Size{clamp_extent(state->width), clamp_extent(state->height)};
      options.position = app::Position{state->x, state->y};
    }
    if (type == DocumentWindowType::Widgets) {
      if (auto title = co_await document->widgets_title()) options.title = *title;
    }
  }
  options.intercept_close = true;
  // A copy of the handle: callers may pass one that ends with the opening.
  options.on_event = [app, document_number](const app::WindowEvent& event) {
    if (event.kind == app::WindowEventKind::CloseRequested) hand_close_to_document(app, document_number, event.label);
  };

  auto opened = co_await global_windows::open_or_focus(app, std::move(options));
  if (!opened)
    co_return util::unexpected(
        NewDocumentAuxWindowError{NewDocumentAuxWindowError::Kind::WindowBuildFailed, std::move(opened.error())});
  co_return std::monostate{};
}

}  // namespace document_windows
