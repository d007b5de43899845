/*
 * Turns a menu choice into an event for one window, sent through the application handle's event
 * sender. The plain commands emit before they return, to the very label they were given. The two
 * saves instead spawn a coroutine that reads the document number out of the label, asks that
 * document about a running save, and then addresses its script window.
 */
#include "menu_bar_and_events/event_emitters.hpp"

#include "menu_bar_and_events/event_bus.hpp"
#include "runtime/spawn.hpp"
#include "window_labels/window_labels.hpp"

namespace event_emitters {
namespace {

using events::AppEvent;

// Needs `app.events` to be set. The nullptr becomes a JSON null, which is how an event without
// payload travels.
void send_to_window(const app::AppHandle& app, AppEvent event, const std::string& label) {
  (void)events::emit_event_to(*app.events, label, event, nullptr);  // a window that is gone is no failure
}

// The event goes to the document's script window unless the document
// positively reports a save running: every failure to find out lets it
// through, and the save command itself makes the authoritative check.
runtime::Task<void> send_save_event(app::AppHandle app, AppEvent event, std::string label) {
  auto parsed = window_labels::parse_window_label(label);
  // A label that does not parse, or that names no document window, ends the task without any
  // event.
  if (!parsed) co_return;
  const auto* window = std::get_if<window_labels::DocumentWindowLabelStruct>(&*parsed);
  if (!window) co_return;
  // Without a lookup function there is nobody to ask, so the event is sent unasked.
  if (app.find_document) {
    auto document = co_await app.find_document(window->document_number);
    if (document && document->save_in_progress) {
      auto running = co_await document->save_in_progress();
      // Only an answer that is present and true stops the save; an empty answer or false goes on
      // to the send below.
      if (running && *running) co_return;
    }
  }
  // Derived from the parsed label, so a save chosen in another window of the document still
  // reaches the script window.
  send_to_window(app, event, window_labels::get_pdf_window_label(*window));
}

// The coroutine takes its handle and label by value because it can still be running after the
// caller's references are gone; reference parameters would dangle after a suspension.
void start_save(const app::AppHandle& app, AppEvent event, std::string label) {
  runtime::spawn(app.executor, send_save_event(app, event, std::move(label)), "menu save event");
}

}  // namespace

void goto_cue(const app::AppHandle& app, std::string label) { send_to_window(app, AppEvent::GotoCue, label); }
void undo(const app::AppHandle& app, std::string label) { send_to_window(app, AppEvent::Undo, label); }
void redo(const app::AppHandle& app, std::string label) { send_to_window(app, AppEvent::Redo, label); }
void zoom_in(const app::AppHandle& app, std::string label) { send_to_window(app, AppEvent::ZoomIn, label); }
void zoom_out(const app::AppHandle& app, std::string label) { send_to_window(app, AppEvent::ZoomOut, label); }
void export_pdf(const app::AppHandle& app, std::string label) { send_to_window(app, AppEvent::ExportPdf, label); }
void select_all(const app::AppHandle& app, std::string label) { send_to_window(app, AppEvent::SelectAll, label); }
void clear_cue_selection(const app::AppHandle& app, std::string label) {
  send_to_window(app, AppEvent::ClearCueSelection, label);
}
void export_table(const app::AppHandle& app, std::string label) { send_to_window(app, AppEvent::ExportTable, label); }
void open_preferences(const app::AppHandle& app, std::string label) {
  send_to_window(app, AppEvent::OpenPreferences, label);
}
void open_find(const app::AppHandle& app, std::string label) { send_to_window(app, AppEvent::OpenFind, label); }
void open_renumber_cues(const app::AppHandle& app, std::string label) {
  send_to_window(app, AppEvent::OpenRenumberCues, label);
}
void edit_performance_layout(const app::AppHandle& app, std::string label) {
  send_to_window(app, AppEvent::EditPerformanceLayout, label);
}
void toggle_edit_performance_mode(const app::AppHandle& app, std::string label) {
  send_to_window(app, AppEvent::ToggleEditPerformanceMode, label);
}
void open_about_show_file(const app::AppHandle& app, std::string label) {
  send_to_window(app, AppEvent::OpenAboutShowFile, label);
}
void merge_show_file(const app::AppHandle& app, std::string label) {
  send_to_window(app, AppEvent::MergeShowFile, label);
}

void save_show_file(const app::AppHandle& app, std::string label) {
  start_save(app, AppEvent::SaveShowFile, std::move(label));
}
void save_as_show_file(const app::AppHandle& app, std::string label) {
  start_save(app, AppEvent::SaveAsShowFile, std::move(label));
}

}  // namespace event_emitters
