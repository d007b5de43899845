// The document's windows: the script window, the window-state map, counting,
// finding and focusing the document's windows, and the widgets title.
#include "app/await_callback.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "state/document/close_request.hpp"
#include "state/document/instance_actor.hpp"
#include "state/document/window_geometry.hpp"

namespace document_state {

namespace {

// The order counts: focusing the document picks the first open window in this list, so the script
// window comes before the widgets and the logs.
constexpr DocumentWindowType kWindowKinds[] = {DocumentWindowType::Pdf, DocumentWindowType::Widgets,
                                                DocumentWindowType::OscLog, DocumentWindowType::OutgoingOscLog};

// A label for document 3 matches number 3 alone. The mobile main window carries no number and
// counts as document 1's; other global labels and unreadable ones match no document.
bool belongs_to_document(const std::string& label, std::int32_t number) {
  auto parsed = window_labels::parse_window_label(label);
  if (!parsed) return false;
  if (const auto* global = std::get_if<window_labels::GlobalWindowLabels>(&*parsed)) {
    return number == 1 && *global == window_labels::GlobalWindowLabels::MobileMain;
  }
  // Global labels have returned above; std::get would throw on an alternative other than the
  // document label.
  return std::get<window_labels::DocumentWindowLabelStruct>(*parsed).document_number == number;
}

}  // namespace

runtime::Task<util::Expected<Unit, document_windows::NewOrvelleWindowError>>
DocumentInstanceActor::build_orvelle_pdf_window() {
  std::optional<DocumentWindowState> saved_state;
  // Without an entry the request carries no saved state.
  if (auto entry = window_states_.find(DocumentWindowType::Pdf); entry != window_states_.end()) {
    saved_state = entry->second;
  }
  // The close callback copies the app handle and the lookup instead of capturing this, so it does
  // not depend on the actor's lifetime.
  document_windows::ScriptWindowRequest request{
      script_label(), saved_state,
      [app = context_.app, find = context_.find_document](const std::string& label) {
        request_close_window(app, find, label);
      }};
  co_return co_await document_windows::build_script_window(context_.app, std::move(request));
}

// The extension decides the document's role: a pdf becomes the source PDF, a shw becomes the file
// that a later save without a target writes to. The path is set before the window is built and
// stays set if building fails.
runtime::Task<util::Expected<Unit, document_windows::NewOrvelleWindowError>>
DocumentInstanceActor::new_orvelle_pdf_window_from_file_path(const FileReference& file) {
  using Error = document_windows::NewOrvelleWindowError;
  auto path = to_local_path(file);
  if (!path) co_return util::unexpected(Error{Error::Kind::UrlInsteadOfFilePath, path.error()});
  if (has_extension(*path, "pdf")) {
    paths_.source_pdf_path = *path;
  } else if (has_extension(*path, "shw")) {
    paths_.file_path = *path;
  } else {
    co_return util::unexpected(Error{Error::Kind::InvalidFileExtension, {}});
  }
  co_return co_await build_orvelle_pdf_window();
}

runtime::Task<util::Expected<Unit, document_windows::NewOrvelleWindowError>>
DocumentInstanceActor::build_script_window_for(const std::optional<FileReference>& opened_file) {
  if (opened_file) co_return co_await new_orvelle_pdf_window_from_file_path(*opened_file);
  co_return co_await build_orvelle_pdf_window();
}

// Asks the desktop for its windows through a callback, suspends until the answer comes, and keeps
// the labels of this document.
runtime::Task<std::vector<std::string>> DocumentInstanceActor::document_window_labels() {
  auto labels = co_await app::await_callback<std::vector<std::string>>(
      [desktop = context_.app.desktop](auto done) { desktop->window_labels(std::move(done)); });
  std::vector<std::string> mine;
  for (auto& label : labels) {
    if (belongs_to_document(label, document_number_)) mine.push_back(std::move(label));
  }
  co_return mine;
}

// Looks among this document's windows only, so another document's label gives false even while
// that window is open.
runtime::Task<bool> DocumentInstanceActor::window_exists(const std::string& label) {
  auto labels = co_await document_window_labels();
  co_return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// Refreshes the state map that a save writes into the show. With just the script window open, that
// kind records its geometry and the other three are recorded as absent.
runtime::Task<void> DocumentInstanceActor::snapshot_live_window_states() {
  const auto open = co_await document_window_labels();
  for (DocumentWindowType kind : kWindowKinds) {
    const std::string label = window_label(kind);
    if (std::find(open.begin(), open.end(), label) == open.end()) {
      record_window_sighting(window_states_, kind, WindowAbsent{});
      continue;
    }
    // The label may be captured by reference because it lives in this coroutine's frame, which
    // waits here for the answer.
    auto geometry = co_await app::await_callback<std::optional<app::WindowGeometry>>(
        [desktop = context_.app.desktop, &label](auto done) { desktop->window_geometry(label, std::move(done)); });
    if (geometry) {
      record_window_sighting(window_states_, kind, *geometry);
    } else {
      // An open window whose geometry cannot be had is recorded differently from one that is
      // absent.
      record_window_sighting(window_states_, kind, WindowUnreadable{});
    }
  }
}

// Focuses one window at most; with none open it does nothing.
runtime::Task<void> DocumentInstanceActor::focus_document_window() {
  const auto open = co_await document_window_labels();
  for (DocumentWindowType kind : kWindowKinds) {
    const std::string label = window_label(kind);
    if (std::find(open.begin(), open.end(), label) == open.end()) continue;
    context_.app.desktop->window_action(label, app::WindowAction::Focus);
    co_return;
  }
}

runtime::Task<void> DocumentInstanceActor::focus_document_window_unless_focused() {
  const auto focused = co_await context_.focused_window();
  // Any window of this document having the focus is enough to leave it there; with no focused
  // window at all, the search goes on.
  if (focused && belongs_to_document(*focused, document_number_)) co_return;
  co_await focus_document_window();
}

runtime::Task<void> DocumentInstanceActor::refresh_widgets_window_title() {
  const std::string label = window_label(DocumentWindowType::Widgets);
  if (!co_await window_exists(label)) co_return;
  const std::string title = widgets_window_title(paths_);
  // The title is set on the native window and also sent to its page as an event.
  context_.app.desktop->set_window_title(label, title);
  (void)events::emit_event_to(*context_.app.events, label, events::AppEvent::WindowTitleChange, title);
}

std::optional<DocumentWindowState> DocumentInstanceActor::handle(GetDocumentWindowState message) {
  auto entry = window_states_.find(message.kind);
  if (entry == window_states_.end()) return std::nullopt;
  return entry->second;
}

// Replaces the stored state, or adds an entry if the kind had none.
void DocumentInstanceActor::handle(SetDocumentWindowState message) { window_states_[message.kind] = message.state; }

}  // namespace document_state
