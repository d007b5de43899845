// Orvelle: builds the application's fixed context, then runs the desktop
// shell with the command dispatcher as the pages' single entry point.
#include "app/app_context.hpp"
#include "app/app_handle.hpp"
#include "app/assets/embedded_assets.hpp"
#include "commands/dispatcher.hpp"
#include "dialogues/message_dialogs.hpp"
#include "global_windows/global_windows.hpp"
#include "logging/log_files.hpp"
#include "logging/prune_logs.hpp"
#include "platform/desktop_app.hpp"
#include "runtime/runtime.hpp"
#include "runtime/spawn.hpp"
#include "settings/app_dirs.hpp"
#include "settings/initialize_persistent_store.hpp"

namespace {

void open_welcome_window(const app::AppHandle& app) {
  runtime::spawn(
      app.executor,
      [](const app::AppHandle& handle) -> runtime::Task<void> {
        (void)co_await global_windows::open_welcome_window(handle);
      }(app),
      "open welcome window");
}

app::Appearance appearance_of(settings::UserThemePreference theme) {
  return theme == settings::UserThemePreference::dark    ? app::Appearance::Dark
         : theme == settings::UserThemePreference::light ? app::Appearance::Light
                                                         : app::Appearance::System;
}

// The set-up hook: old logs go first, then the settings get their defaults
// and the saved theme is applied before any window opens.
void set_up(const app::AppHandle& app, const settings::AppDirs& dirs) {
  logging::prune_old_logs(dirs.logs);
  settings::StoreStartupHooks hooks;
  hooks.apply_theme = [&app](settings::UserThemePreference theme) { app.desktop->set_appearance(appearance_of(theme)); };
  hooks.report_error = [&app](const settings::SettingsError& error) { dialogues::store_error(app, error.text()); };
  settings::initialize_persistent_store(*app.settings, hooks);
}

}  // namespace

int main(int argc, char** argv) {
  const app::AppContext context = app::build_app_context();
  const settings::AppDirs dirs = settings::app_dirs_from_environment();
  (void)logging::install_log_file({dirs.logs});
  runtime::Runtime runtime;
  events::EventBus events;
  settings::SettingsStore settings_store(dirs.config);
  app::AppHandle handle{&context, &platform::desktop(), &events, runtime.executor(), {}, &settings_store};

  platform::DesktopAppOptions options;
  options.app_id = context.identifier;
  options.access = context.access;
  options.events = &events;
  options.find_asset = [](std::string_view path) -> std::optional<platform::PageAsset> {
    auto asset = app::find_embedded_asset(path);
    if (!asset) return std::nullopt;
    return platform::PageAsset{asset->bytes, asset->mime_type};
  };
  options.dispatch = [&handle](commands::CommandRequest& request, commands::Resolver& resolve) {
    return commands::dispatch_command(handle, request, resolve);
  };
  options.on_setup = [&handle, &dirs] { set_up(handle, dirs); };
  options.on_open_urls = [&handle](std::vector<std::string>) { open_welcome_window(handle); };
  options.on_reactivate = [&handle] { open_welcome_window(handle); };
  const int status = platform::run_desktop_app(argc, argv, std::move(options));
  runtime.shutdown();
  return status;
}
