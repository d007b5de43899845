/*
 * Carries out what the global state actor and the start-up code ask of the desktop by passing each
 * request to the application handle. Calls that answer through a callback are wrapped so that a
 * coroutine can await them, menu work is moved to the menu thread, and long jobs are spawned. The
 * object keeps no state besides a reference to the handle, which therefore has to outlive it.
 */
#include "state/app_shell/desktop_services.hpp"

#include "app/await_callback.hpp"
#include "dialogues/message_dialogs.hpp"
#include "global_windows/global_windows.hpp"
#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "menu_bar_and_events/global_window_menu_bars.hpp"
#include "menu_bar_and_events/menu_thread.hpp"
#include "runtime/spawn.hpp"
#include "updates/check_updates.hpp"

namespace app_shell {
namespace {

using global_state::RecentFiles;
using runtime::Task;
using runtime::Unit;

const logging::Target log_target("orvelle::app::desktop_services");

class DesktopServices final : public global_state::AppServices {
 public:
  explicit DesktopServices(const app::AppHandle& app) : app_(app) {}

  // A failed send is only logged, since the interface gives the caller no result to look at.
  void emit_to_all(std::string_view event, nlohmann::ordered_json payload) override {
    auto sent = app_.events->emit(std::string(event), events::EventTarget::all(), payload);
    if (!sent) log_target.warn("could not send {}: {}", event, sent.error().text());
  }

  // The desktop answers through `done`, and the coroutine stays suspended until that callback
  // delivers the label.
  Task<std::optional<std::string>> focused_window_label() override {
    co_return co_await app::await_callback<std::optional<std::string>>(
        [this](auto done) { app_.desktop->focused_window(std::move(done)); });
  }

  Task<std::vector<std::string>> window_labels() override {
    co_return co_await app::await_callback<std::vector<std::string>>(
        [this](auto done) { app_.desktop->window_labels(std::move(done)); });
  }

  Task<util::Expected<Unit, std::string>> install_global_menu(window_labels::GlobalWindowLabels window,
                                                               std::string label, RecentFiles recent_files) override {
    // Without a menu service there is nothing to install, and that counts as success.
    if (!app_.menus) co_return Unit{};
    const auto app = menus::menu_app(*app_.menus, *app_.context);
    // The lambda may capture by reference: the locals and parameters live in this coroutine's
    // frame, which stays suspended until the menu thread has answered.
    co_return co_await menus::on_menu_thread(
        *app_.menus, [&] { return menus::set_global_window_menu(app, window, label, recent_files); });
  }

  // Only success or the error text is passed on; whatever the opener returns on success is
  // dropped.
  Task<util::Expected<Unit, std::string>> open_welcome_window(RecentFiles) override {
    auto opened = co_await global_windows::open_welcome_window(app_);
    if (!opened) co_return util::unexpected(std::move(opened.error()));
    co_return Unit{};
  }

  Task<void> show_window(std::string label) override {
    app_.desktop->window_action(label, app::WindowAction::Focus);
    co_return;
  }

  // The answer says only that the request went to the desktop; no outcome of the closing is read
  // here.
  Task<util::Expected<Unit, std::string>> destroy_window(std::string label) override {
    app_.desktop->close_window(label);
    co_return Unit{};
  }

  // The welcome window is opened first because its page is the receiver of the event, whose
  // payload is an object such as {"path": "/a/b.pdf"}. A failed opening is logged and the event is
  // still sent.
  Task<void> open_pdf_import(std::string path, RecentFiles) override {
    auto opened = co_await global_windows::open_welcome_window(app_);
    if (!opened) log_target.warn("could not open the welcome window for a PDF import: {}", opened.error());
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["path"] = std::move(path);
    (void)events::emit_event_to(*app_.events, "Welcome", events::AppEvent::OpenPdfImport, payload);
  }

  void show_message(std::string title, std::string text, std::string parent_label) override {
    app::MessageDialog dialog;
    dialog.title = std::move(title);
    dialog.message = std::move(text);
    dialog.parent_label = std::move(parent_label);
    // The dialog's answer is ignored: the message only informs, so nothing waits for it.
    app_.desktop->show_message(std::move(dialog), [](bool) {});
  }

  void error_message(std::string text) override { dialogues::error_message(app_, std::move(text)); }

  Task<void> error_message_report(std::string text) override {
    co_await dialogues::error_message_report(app_, std::move(text));
  }

  void start_update_check() override {
    runtime::spawn(app_.executor, updates::check_updates_startup_task(app_), "update check at start-up");
  }

  // The exit code goes unused, because the desktop's quit call takes none.
  util::Expected<Unit, std::string> exit_app(int) override {
    app_.desktop->quit();
    return Unit{};
  }

  util::Expected<Unit, std::string> restart_app() override {
    app_.desktop->restart();
    return Unit{};
  }

 private:
  const app::AppHandle& app_;
};

}  // namespace

std::shared_ptr<global_state::AppServices> make_desktop_services(const app::AppHandle& app) {
  return std::make_shared<DesktopServices>(app);
}

}  // namespace app_shell
