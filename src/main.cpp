// Orvelle: builds the application's fixed context, then runs the desktop
// shell with the command dispatcher as the pages' single entry point.

#include "app/app_context.hpp"
#include "app/app_handle.hpp"
#include "app/assets/embedded_assets.hpp"
#include "commands/dispatcher.hpp"
#include "global_windows/global_windows.hpp"
#include "platform/desktop_app.hpp"
#include "runtime/runtime.hpp"
#include "runtime/spawn.hpp"

namespace {

void open_welcome_window(const app::AppHandle& app) {
  runtime::spawn(
      app.executor,
      [](const app::AppHandle& handle) -> runtime::Task<void> {
        (void)co_await global_windows::open_welcome_window(handle);
      }(app),
      "open welcome window");
}

}  // namespace

int main(int argc, char** argv) {
  const app::AppContext context = app::build_app_context();
  runtime::Runtime runtime;
  events::EventBus events;
  const app::AppHandle handle{&context, &platform::desktop(), &events, runtime.executor(), {}};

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
  options.on_open_urls = [&handle](std::vector<std::string>) { open_welcome_window(handle); };
  options.on_reactivate = [&handle] { open_welcome_window(handle); };
  const int status = platform::run_desktop_app(argc, argv, std::move(options));
  runtime.shutdown();
  return status;
}
