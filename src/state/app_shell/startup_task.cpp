#include "state/app_shell/startup_task.hpp"

#include "logging/log.hpp"
#include "logging/stage_marks.hpp"
#include "runtime/actor_error.hpp"
#include "state/file_utils/file_url.hpp"

namespace app_shell {
namespace {

using global_state::GlobalStateRef;

const logging::Target log_target("orvelle::state::app_shell");

// Opens the URLs one after another, each once the actor has answered the one
// before. False when the actor could not be reached (nothing further is tried).
runtime::Task<bool> open_in_order(const GlobalStateRef& global, global_state::AppServices& services,
                                  const std::vector<std::string>& urls) {
  for (const auto& url : urls) {
    log_target.info("Opening File {}", url);
    auto path = file_utils::file_url_to_path(url);
    if (!path) continue;
    global_state::InitializeDocumentInstanceActor request{kWelcomeLabel, *path};
    auto answer = co_await global.ask(std::move(request));
    if (!answer) {
      const std::string reason(runtime::text(answer.error()));
      log_target.error("{}", reason);
      services.error_message("Failed to send initialize message: " + reason);
      co_return false;
    }
  }
  co_return true;
}

}  // namespace

runtime::Task<void> startup_task(std::shared_ptr<ManagedState> managed, global_state::GlobalStateDeps deps,
                                 std::vector<std::string> handed_over_urls) {
  auto services = deps.services;
  const auto executor = deps.tasks;
  GlobalStateRef global = runtime::spawn_actor(executor, global_state::GlobalStateActor(std::move(deps)));
  managed->register_global_state(global);
  logging::mark_start("global state actor started");

  co_await global.ask(global_state::LoadRecentFiles{});
  logging::mark_start("recent files loaded");
  services->start_update_check();
  logging::mark_start("update check started");

  bool reachable = true;
  if (handed_over_urls.empty()) {
    auto recent = co_await global.ask(global_state::GetRecentFilePaths{});
    global_state::RecentFiles recent_files;
    if (recent) recent_files = std::move(*recent);
    logging::mark_start("recent file paths read");
    auto opened = co_await services->open_welcome_window(std::move(recent_files));
    logging::mark_start("welcome window opened");
    if (!opened) co_await services->error_message_report("Open window error: " + opened.error());
  } else {
    reachable = co_await open_in_order(global, *services, handed_over_urls);
    logging::mark_start("files given at launch opened");
  }

  // Files handed over while the ones above were opening are opened too, in
  // order, until the queue is empty at the moment set-up is marked complete.
  for (;;) {
    auto late = managed->take_late_urls_or_complete();
    if (late.empty()) break;
    if (reachable) reachable = co_await open_in_order(global, *services, late);
  }
}

}  // namespace app_shell
