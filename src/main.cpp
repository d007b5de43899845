// Orvelle: builds the application's fixed context, then runs the desktop
// shell with the command dispatcher as the pages' single entry point.
#include "app/app_context.hpp"
#include "app/assets/embedded_assets.hpp"
#include "commands/dispatcher.hpp"
#include "platform/desktop_app.hpp"

int main(int argc, char** argv) {
  const app::AppContext context = app::build_app_context();

  platform::DesktopAppOptions options;
  options.app_id = context.identifier;
  options.access = context.access;
  options.find_asset = [](std::string_view path) -> std::optional<platform::PageAsset> {
    auto asset = app::find_embedded_asset(path);
    if (!asset) return std::nullopt;
    return platform::PageAsset{asset->bytes, asset->mime_type};
  };
  options.dispatch = [](commands::CommandRequest request, commands::Resolver resolve) {
    return commands::dispatch_command(std::move(request), std::move(resolve));
  };
  options.on_ready = [&context](std::vector<std::string>) {
    platform::open_window({"Welcome", "/pages/welcome/index.html", context.product_name, 800, 560});
  };
  return platform::run_desktop_app(argc, argv, std::move(options));
}
