// Orvelle: builds the application's fixed context, then runs the desktop
// shell with the command dispatcher as the pages' single entry point and the
// application shell's set-up hook and run-event reactions.
#include <malloc.h>

#include <cstdlib>

#include "app/app_context.hpp"
#include "app/app_handle.hpp"
#include "app/assets/embedded_assets.hpp"
#include "commands/dispatcher.hpp"
#include "commands/file_commands.hpp"
#include "dialogues/message_dialogs.hpp"
#include "global_windows/global_windows.hpp"
#include "logging/log_files.hpp"
#include "logging/stage_marks.hpp"
#include "platform/desktop_app.hpp"
#include "runtime/runtime.hpp"
#include "runtime/spawn.hpp"
#include "settings/app_dirs.hpp"
#include "state/app_shell/desktop_services.hpp"
#include "state/app_shell/menu_events.hpp"
#include "state/app_shell/run_events.hpp"
#include "state/app_shell/setup_hook.hpp"
#include "state/document/app_link.hpp"
#include "state/document/show_factory.hpp"
#include "updates/check_updates.hpp"

namespace {

// The core passes large buffers through one after another (ranges of the
// script PDF for the viewer, snapshots, show files): the C library's
// allocator would keep each freed one in the heap of the thread that freed
// it, raising its threshold for mapping them apart with every one; a scroll
// through a large script left some 14 MB so held. With a fixed threshold
// each is mapped on its own and given back when freed. A value the user set
// is kept.
void give_back_large_buffers() {
  if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

app::Appearance appearance_of(settings::UserThemePreference theme) {
  return theme == settings::UserThemePreference::dark    ? app::Appearance::Dark
         : theme == settings::UserThemePreference::light ? app::Appearance::Light
                                                         : app::Appearance::System;
}

}  // namespace

int main(int argc, char** argv) {
  logging::mark_start("main() entered");
  give_back_large_buffers();  // before the page processes' setting below, which it must not take for the user's
  platform::prepare_page_process_environment();
  const app::AppContext context = app::build_app_context();
  const settings::AppDirs dirs = settings::app_dirs_from_environment();
  (void)logging::install_log_file({dirs.logs});
  logging::mark_start("log file installed");
  runtime::Runtime runtime;
  logging::mark_start("runtime started");
  events::EventBus events;
  auto settings_store = std::make_shared<settings::SettingsStore>(dirs.config);
  auto managed = std::make_shared<app_shell::ManagedState>();
  const app::AppHandle handle{&context,
                              &platform::desktop(),
                              &events,
                              runtime.executor(),
                              document_state::find_open_document_in(managed.get()),
                              settings_store.get(),
                              &platform::menu_layer(),
                              runtime.blocking_executor(),
                              runtime.socket_executor()};

  auto services = app_shell::make_desktop_services(handle);
  logging::mark_start("settings store and services made");
  app_shell::RunEventHandler run_events(managed, services, runtime.executor());

  platform::DesktopAppOptions options;
  options.app_id = context.identifier;
  options.access = context.access;
  options.events = &events;
  options.find_asset = [](std::string_view path) -> std::optional<platform::PageAsset> {
    auto asset = app::find_embedded_asset(path);
    if (!asset) return std::nullopt;
    return platform::PageAsset{asset->bytes, asset->mime_type};
  };
  options.dispatch = [&handle, managed](commands::CommandRequest& request, commands::Resolver& resolve) {
    return commands::dispatch_command(handle, request, resolve, managed.get());
  };
  options.on_setup = [&] {
    app_shell::SetupHookContext setup;
    setup.managed = managed;
    setup.log_folder = dirs.logs;
    setup.store_hooks.apply_theme = [&handle](settings::UserThemePreference theme) {
      handle.desktop->set_appearance(appearance_of(theme));
    };
    setup.store_hooks.report_error = [&handle](const settings::SettingsError& error) {
      dialogues::store_error(handle, error.text());
    };
    auto documents = std::make_shared<document_state::ShowDocumentFactory>(
        document_state::app_document_context(handle, runtime.blocking_executor(), managed.get(),
                                             settings_store.get(), services, dirs.cache),
        runtime.executor());
    setup.deps = global_state::GlobalStateDeps{services, std::move(documents), settings_store, {}, runtime.executor()};
    app_shell::run_setup_hook(std::move(setup));
  };
  options.on_save_path_chosen = [](const std::string& path) { commands::remember_chosen_save_path(path); };
  options.on_open_urls = [&run_events](std::vector<std::string> urls) { run_events.on_open_urls(urls); };
  options.on_exit_requested = [&run_events] { return run_events.on_exit_requested(); };
  // A window gets its menu bar when it is built and again when it gains the
  // focus (the bar then catches up with what changed meanwhile).
  options.on_window_built = [&run_events](const std::string& label) { run_events.on_window_focused(label); };
  options.on_window_focused = [&run_events](const std::string& label) { run_events.on_window_focused(label); };
  options.on_menu_item = [&handle, managed](const std::string& item_id, const std::string& label) {
    app_shell::handle_app_menu_event({&handle, managed.get()}, item_id, label);
  };
  // A second launch without files brings the welcome window to the front
  // (or opens it again).
  options.on_reactivate = [&handle] {
    runtime::spawn(
        handle.executor,
        [&handle]() -> runtime::Task<void> {
          auto opened = co_await global_windows::open_welcome_window(handle);
          if (!opened) dialogues::error_message(handle, "Open window error: " + opened.error());
        },
        "open welcome window");
  };
  const int status = platform::run_desktop_app(argc, argv, std::move(options));
  updates::stop_update_transfers();
  runtime.shutdown();
  return status;
}
