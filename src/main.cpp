// Orvelle: builds the application's fixed context, then runs the desktop
// shell with the command dispatcher as the pages' single entry point.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/thread_pool.hpp>

#include "app/app_context.hpp"
#include "app/app_handle.hpp"
#include "app/assets/embedded_assets.hpp"
#include "commands/dispatcher.hpp"
#include "global_windows/global_windows.hpp"
#include "platform/desktop_app.hpp"

namespace {

void open_welcome_window(const app::AppHandle& app) {
  boost::asio::co_spawn(
      app.executor,
      [&app]() -> boost::asio::awaitable<void> { (void)co_await global_windows::open_welcome_window(app); },
      boost::asio::detached);
}

}  // namespace

int main(int argc, char** argv) {
  const app::AppContext context = app::build_app_context();
  boost::asio::thread_pool tasks(4);
  events::EventBus events;
  const app::AppHandle handle{&context, &platform::desktop(), &events, tasks.get_executor(), {}};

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
  tasks.stop();
  tasks.join();
  return status;
}
