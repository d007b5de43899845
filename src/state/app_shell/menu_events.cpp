/*
 * Parses the id of a chosen menu item and dispatches on its kind, sending one kind's page event
 * directly and spawning a coroutine for the others. Those coroutines carry a `MenuTask` by value
 * and reach windows through the desktop, pages through the event bus, and shows through the global
 * actor or a document's own actor. Plain document items are checked against the document's current
 * menu state before they act. A file choice comes back through a dialog callback, which spawns a
 * second task. Failed opens end in an error dialog.
 */
#include "state/app_shell/menu_events.hpp"

#include <filesystem>

#include "app/await_callback.hpp"
#include "dialogues/message_dialogs.hpp"
#include "dialogues/open_show_file_dialogue.hpp"
#include "document_windows/new_document_aux_window.hpp"
#include "global_windows/global_windows.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "menu_bar_and_events/event_emitters.hpp"
#include "menu_bar_and_events/menu_catalogues.hpp"
#include "runtime/actor_error.hpp"
#include "runtime/spawn.hpp"
#include "state/document/app_link.hpp"
#include "state/document/close_request.hpp"
#include "updates/check_updates.hpp"

namespace app_shell {
namespace {

using events::AppEvent;
using menus::DocumentMenuItemId;
using menus::GlobalWindowMenuItemId;
using runtime::Task;
using window_labels::AllWindowLabels;
using window_labels::DocumentWindowType;
using window_labels::GlobalWindowLabels;

constexpr const char* kWelcome = "Welcome";
// The order is the order of preference when an open show is brought to the front: the first kind
// that has a window gets the focus.
constexpr DocumentWindowType kWindowKinds[] = {DocumentWindowType::Pdf, DocumentWindowType::Widgets,
                                                DocumentWindowType::OscLog, DocumentWindowType::OutgoingOscLog};

// The page event each plain document item sends to its window.
struct DocumentEmitter {
  DocumentMenuItemId item;
  void (*emit)(const app::AppHandle&, std::string);
};

// Searched before the switch in `document_item`, so an item listed here never reaches that switch.
// An item that needs more than one page event to its own window belongs in the switch instead.
constexpr DocumentEmitter kDocumentEmitters[] = {
    {DocumentMenuItemId::Settings, event_emitters::open_preferences},
    {DocumentMenuItemId::Save, event_emitters::save_show_file},
    {DocumentMenuItemId::SaveAs, event_emitters::save_as_show_file},
    {DocumentMenuItemId::ExportTable, event_emitters::export_table},
    {DocumentMenuItemId::ExportPDF, event_emitters::export_pdf},
    {DocumentMenuItemId::GoToCue, event_emitters::goto_cue},
    {DocumentMenuItemId::Find, event_emitters::open_find},
    {DocumentMenuItemId::ZoomIn, event_emitters::zoom_in},
    {DocumentMenuItemId::ZoomOut, event_emitters::zoom_out},
    {DocumentMenuItemId::SelectAll, event_emitters::select_all},
    {DocumentMenuItemId::ClearCueSelection, event_emitters::clear_cue_selection},
    {DocumentMenuItemId::Undo, event_emitters::undo},
    {DocumentMenuItemId::Redo, event_emitters::redo},
    {DocumentMenuItemId::RenumberCues, event_emitters::open_renumber_cues},
    {DocumentMenuItemId::EditPerformanceLayout, event_emitters::edit_performance_layout},
    {DocumentMenuItemId::ToggleEditPerformanceMode, event_emitters::toggle_edit_performance_mode},
    {DocumentMenuItemId::AboutShowFile, event_emitters::open_about_show_file},
    {DocumentMenuItemId::Merge, event_emitters::merge_show_file},
};

std::string actor_text(runtime::ActorError error) { return std::string(runtime::text(error)); }

// Everything a menu task needs, held by value for the task's life. Its
// coroutines are free functions that take it by value: a task may outlive
// the place that started it.
struct MenuTask {
  // Plain pointers, so copying a task is cheap but owns nothing: both targets must outlive every
  // spawned task.
  const app::AppHandle* app;
  ManagedState* managed;

  const app::AppHandle& handle() const { return *app; }
  document_state::FindDocument find() const { return document_state::find_document_in(managed); }
  // Empty both when there is no managed state and when the global actor has not been registered
  // yet; callers treat the two alike.
  std::optional<global_state::GlobalStateRef> global() const { return managed ? managed->global_state() : std::nullopt; }
  void spawn(Task<void> task, const char* name) const { runtime::spawn(app->executor, std::move(task), name); }
  void send(const std::string& label, AppEvent event, const nlohmann::ordered_json& payload = nullptr) const {
    (void)events::emit_event_to(*app->events, label, event, payload);  // a window that is gone is no failure
  }
};

// (g++ 12: arguments of awaited calls are named locals, and no co_await
// stands in a condition or a ?: below.)

Task<void> report(MenuTask task, std::string text) { co_await dialogues::error_message_report(*task.app, std::move(text)); }

// Asks the global actor to open the file for `window`; answers whether a
// new document was made, or the actor library's text.
Task<util::Expected<bool, std::string>> open_file(MenuTask task, std::string window, std::string path) {
  auto global = task.global();
  if (!global) co_return util::unexpected(actor_text(runtime::ActorError::NotRunning));
  global_state::InitializeDocumentInstanceActor message{std::move(window), std::filesystem::path(std::move(path))};
  auto opened = co_await global->ask(std::move(message));
  if (!opened) co_return util::unexpected(actor_text(opened.error()));
  co_return opened->has_value();
}

// The lambda takes its own copy of the desktop pointer, so it does not depend on the task object.
Task<std::vector<std::string>> window_labels_of(MenuTask task) {
  co_return co_await app::await_callback<std::vector<std::string>>(
      [desktop = task.app->desktop](auto done) { desktop->window_labels(std::move(done)); });
}

// Reports a failed window opener's text.
Task<void> report_failure(MenuTask task, global_windows::WindowResult opened) {
  if (opened) co_return;
  std::string text = std::move(opened.error());
  co_await report(task, std::move(text));
}

// Global items ---------------------------------------------------------------

Task<void> open_chosen_show_globally(MenuTask task, std::string window, std::optional<std::string> path) {
  if (!path) co_return;
  auto opened = co_await open_file(task, std::move(window), std::move(*path));
  if (!opened) {
    std::string text = std::move(opened.error());
    co_await report(task, std::move(text));
  } else if (*opened) {
    task.app->desktop->close_window(kWelcome);
  }
}

Task<void> open_website(MenuTask task) {
  // Capturing `task` by reference works because it is this coroutine's own parameter and lives in
  // the frame until the callback has answered.
  auto opened = co_await app::await_callback<util::Expected<bool, std::string>>(
      [&task](auto done) { task.app->desktop->open_url(task.app->context->website_url, std::move(done)); });
  if (!opened) dialogues::error_message(task.handle(), "Error, couldn't open website: " + opened.error());
}

// An empty label is ignored. A label that cannot be parsed is closed directly, like a global
// window, because no document's rules can be found for it.
void close_window(const MenuTask& task, const std::string& label) {
  if (label.empty()) return;
  auto parsed = window_labels::parse_window_label(label);
  // A document's window closes by its document's rules.
  if (parsed && std::holds_alternative<window_labels::DocumentWindowLabelStruct>(*parsed)) {
    document_state::request_close_window(task.handle(), task.find(), label);
  } else {
    task.app->desktop->close_window(label);
  }
}

// `label` is the window the item applies to, taken from its id or from `menu_window`, while
// `menu_window` is the window whose bar was used. The two can differ, so Close goes by
// `menu_window`, and New and Open go by `label`.
Task<void> global_item(MenuTask task, GlobalWindowMenuItemId item, std::string label, std::string menu_window) {
  // Stays empty when there is no label; an empty optional compares unequal to Welcome, so New then
  // opens the welcome window.
  std::optional<AllWindowLabels> window;
  if (!label.empty()) {
    auto parsed = window_labels::parse_window_label(label);
    if (!parsed) {
      std::string text = "Error handling menu event: unable to parse window label " + label + ". Please report this issue.";
      co_await report(task, std::move(text));
      co_return;
    }
    window = *parsed;
  }
  switch (item) {
    case GlobalWindowMenuItemId::Acknowledgements: {
      auto opened = co_await global_windows::open_acknowledgements_window(task.handle());
      co_await report_failure(task, std::move(opened));
      break;
    }
    case GlobalWindowMenuItemId::Update:
      updates::check_updates(task.handle(), true);
      break;
    case GlobalWindowMenuItemId::Website:
      co_await open_website(task);
      break;
    case GlobalWindowMenuItemId::Quit: {
      auto global = task.global();
      // Starts as the failure for a missing actor and is replaced once the actor has been told; an
      // empty text means success and nothing is reported.
      std::string failure = actor_text(runtime::ActorError::NotRunning);
      if (global) {
        // `tell` only delivers the request. Whether the application exits is decided later by the
        // actor, so this task does not wait for the outcome.
        auto told = co_await global->tell(global_state::RequestAppExit{false});
        failure = told ? std::string() : actor_text(told.error());
      }
      if (!failure.empty()) co_await report(task, std::move(failure));
      break;
    }
    case GlobalWindowMenuItemId::Documentation: {
      auto opened = co_await global_windows::open_documentation_window(task.handle(), std::nullopt);
      co_await report_failure(task, std::move(opened));
      break;
    }
    case GlobalWindowMenuItemId::Close:
    case GlobalWindowMenuItemId::CloseWindows:
      close_window(task, menu_window);
      break;
    case GlobalWindowMenuItemId::New: {
      // The welcome window is already there when the item came from it, so its page is sent the
      // PDF import event rather than the window being opened again.
      if (window == AllWindowLabels(GlobalWindowLabels::Welcome)) {
        task.send(kWelcome, AppEvent::OpenPdfImport);
        break;
      }
      auto opened = co_await global_windows::open_welcome_window(task.handle());
      co_await report_failure(task, std::move(opened));
      break;
    }
    case GlobalWindowMenuItemId::Open: {
      const std::string requesting = label.empty() ? std::string(kWelcome) : label;
      // The dialog is not awaited. Its callback may run after this coroutine has ended, which is
      // why it copies `task` and `requesting` and spawns a new task for the rest.
      dialogues::open_show_file_dialogue(
          task.handle(),
          [task, requesting](std::optional<std::string> path) {
            task.spawn(open_chosen_show_globally(task, requesting, std::move(path)), "menu open");
          },
          requesting);
      break;
    }
  }
}

// Document items -------------------------------------------------------------

// Paths compared component by component: repeated separators, a trailing
// one and "." components inside the path make no difference.
std::vector<std::string> components_of(const std::filesystem::path& path) {
  std::vector<std::string> components;
  for (const auto& part : path) {
    const std::string text = part.string();
    // A trailing separator yields an empty last component, which is dropped. "a//b/./c/" becomes
    // a, b, c. A leading "." is kept, so "./a" and "a" count as different, and ".." is not
    // resolved.
    if (text.empty() || (text == "." && !components.empty())) continue;
    components.push_back(text);
  }
  return components;
}

// Compares text only: the disk is not consulted, so symbolic links are not followed and letter
// case matters.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return components_of(a) == components_of(b);
}

// An already open show comes to the front; any other goes to the global actor.
Task<void> open_chosen_show_for_document(MenuTask task, std::string label, std::string path) {
  auto global = task.global();
  // Stays empty when the global actor is missing or does not answer; the search is then skipped
  // and `open_file` below reports the failure.
  std::vector<std::int32_t> numbers;
  if (global) {
    auto answer = co_await global->ask(global_state::GetAllDocumentInstanceIds{});
    if (answer) numbers = std::move(*answer);
  }
  const auto find = task.find();
  for (std::int32_t number : numbers) {
    auto actor = co_await find(number);
    // A document may have closed since its number was listed, so a missing actor is passed over.
    // So is one that gives no file path, such as a show without one, or one whose path differs.
    if (!actor) continue;
    auto saved = co_await actor->ask(document_state::GetFilePath{});
    if (!saved || !*saved || !same_path(**saved, path)) continue;
    // The labels are fetched only after a match, and then once for all kinds, so each possible
    // label of the document can be checked against the same list.
    const auto open = co_await window_labels_of(task);
    for (DocumentWindowType kind : kWindowKinds) {
      const std::string window = window_labels::to_string(window_labels::DocumentWindowLabelStruct{number, kind});
      if (std::find(open.begin(), open.end(), window) == open.end()) continue;
      task.app->desktop->window_action(window, app::WindowAction::Focus);
      break;
    }
    // The show is already open, so the request ends here and the global actor is not asked to open
    // it.
    co_return;
  }
  auto opened = co_await open_file(task, std::move(label), std::move(path));
  if (opened) co_return;
  std::string text = "Failed to send initialize message: " + opened.error();
  co_await report(task, std::move(text));
}

// The label leads to the document's actor, and without one the item is dropped silently. The mode
// is asked for at this moment, so an item chosen from a bar that no longer matches the document's
// state has no effect.
Task<void> document_item(MenuTask task, DocumentMenuItemId item, std::string label) {
  const auto find = task.find();
  auto actor = co_await document_state::get_document_instance_actor_from_window(find, label);
  if (!actor) co_return;
  auto mode = co_await actor->ask(document_state::GetDocumentMenuState{});
  if (!mode || !menus::enabled_in(item, *mode)) co_return;
  for (const auto& emitter : kDocumentEmitters) {
    if (emitter.item != item) continue;
    emitter.emit(task.handle(), label);
    co_return;
  }
  switch (item) {
    case DocumentMenuItemId::New: {
      auto opened = co_await global_windows::open_welcome_window(task.handle());
      co_await report_failure(task, std::move(opened));
      break;
    }
    case DocumentMenuItemId::Open:
      dialogues::open_show_file_dialogue(
          task.handle(),
          [task, label](std::optional<std::string> path) {
            // An empty path ends the matter here; otherwise the search for an already open copy
            // runs in its own task, as the callback itself cannot await.
            if (path) task.spawn(open_chosen_show_for_document(task, label, std::move(*path)), "menu open");
          },
          label);
      break;
    case DocumentMenuItemId::Close:
      close_window(task, label);
      break;
    case DocumentMenuItemId::Import:
      task.send(label, AppEvent::OpenPdfImport);
      break;
    case DocumentMenuItemId::OpenWidgetsWindow: {
      const auto number = document_state::document_number_of_window(label);
      // A label that carries no document number cannot have an auxiliary window, so nothing is
      // opened.
      if (!number) break;
      auto opened = co_await document_windows::new_document_aux_window(task.handle(), *number, DocumentWindowType::Widgets);
      if (opened) break;
      std::string text = opened.error().text();
      co_await report(task, std::move(text));
      break;
    }
    default:  // ConnectColab: nothing
      break;
  }
}

// A category item sends its event with the category's id, while the
// document answers one for the number (edit mode, a category it shows).
Task<void> category_item(MenuTask task, std::uint8_t number, std::string label, bool add_cue) {
  const auto find = task.find();
  auto actor = co_await document_state::get_document_instance_actor_from_window(find, label);
  if (!actor) co_return;
  // Only renumbering checks the menu state here, under the same rule as the plain RenumberCues
  // item. For adding a cue, the category lookup below is the only gate.
  if (!add_cue) {
    auto mode = co_await actor->ask(document_state::GetDocumentMenuState{});
    if (!mode || !menus::enabled_in(DocumentMenuItemId::RenumberCues, *mode)) co_return;
  }
  auto id = co_await actor->ask(document_state::GetCueCategoryIdByIndex{number});
  // The outer test is for an actor that did not answer, the inner one for a number with no
  // category; both drop the item without a message.
  if (!id || !*id) co_return;
  task.send(label, add_cue ? AppEvent::AddCue : AppEvent::OpenRenumberCuesInCategory, (*id)->to_string());
}

Task<void> recent_file(MenuTask task, std::string label, std::string path) {
  // `label` is copied, not moved, because it is needed again below to tell whether the choice came
  // from the welcome window.
  auto opened = co_await open_file(task, label, std::move(path));
  if (!opened) {
    std::string text = "Failed to send initialize message: " + opened.error();
    co_await report(task, std::move(text));
  } else if (*opened && label == kWelcome) {
    task.app->desktop->close_window(kWelcome);
  }
}

// The label written after a global item's name, if any ("Global:Quit:x").
std::string label_after_global_item(const std::string& id_text) {
  const auto first = id_text.find(':');
  const auto second = id_text.find(':', first + 1);
  return second == std::string::npos ? std::string() : id_text.substr(second + 1);
}

}  // namespace

void handle_app_menu_event(const MenuEventContext& context, const std::string& id_text,
                           const std::string& menu_window) {
  const MenuTask task{context.app, context.managed};
  const auto id = menus::from_id(id_text);
  if (!id) {
    std::string text = "Unknown menu event ID: " + id_text;
    return task.spawn(report(task, std::move(text)), "menu event");
  }
  std::visit(
      [&](const auto& item) {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, menus::GlobalItem>) {
          const std::string label = label_after_global_item(id_text);
          // A label in the id wins over the window whose bar was used; the latter is still passed
          // separately for closing.
          task.spawn(global_item(task, item.item, label.empty() ? menu_window : label, menu_window), "menu item");
        } else if constexpr (std::is_same_v<Item, menus::DocumentItem>) {
          task.spawn(document_item(task, item.item, item.window_label), "menu item");
        } else if constexpr (std::is_same_v<Item, menus::AddCueItem>) {
          task.spawn(category_item(task, item.category_number, item.window_label, true), "menu add cue");
        } else if constexpr (std::is_same_v<Item, menus::RenumberCuesInCategoryItem>) {
          task.spawn(category_item(task, item.category_number, item.window_label, false), "menu renumber");
        } else if constexpr (std::is_same_v<Item, menus::DocumentationItem>) {
          // Needs no answer from any actor, so the event is sent at once without a task.
          task.send(item.window_label, AppEvent::OpenFind);
        } else {
          task.spawn(recent_file(task, item.window_label, item.path), "menu recent file");
        }
      },
      *id);
}

}  // namespace app_shell
