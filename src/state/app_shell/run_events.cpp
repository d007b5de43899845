/*
 * Turns run events on the main thread into short spawned tasks that talk to the global actor. The
 * handler shares ownership of the state and services, and the tasks get copies of what they use,
 * so they do not depend on the handler or the caller's arguments staying alive.
 */
#include "state/app_shell/run_events.hpp"

#include "logging/log.hpp"
#include "runtime/actor_error.hpp"
#include "runtime/spawn.hpp"
#include "state/app_shell/startup_task.hpp"
#include "state/file_utils/file_url.hpp"

namespace app_shell {
namespace {

using global_state::AppServices;
using global_state::GlobalStateRef;

const logging::Target log_target("orvelle::state::app_shell");

runtime::Task<void> open_file_task(GlobalStateRef global, std::shared_ptr<AppServices> services,
                                   std::filesystem::path path) {
  global_state::InitializeDocumentInstanceActor request{kWelcomeLabel, std::move(path)};
  auto answer = co_await global.ask(std::move(request));
  // Only a failure to reach the actor is shown; what the actor answers about the document itself
  // is not examined.
  if (!answer) co_await services->error_message_report(std::string(runtime::text(answer.error())));
}

runtime::Task<void> focus_menu_task(GlobalStateRef global, std::string label) {
  global_state::SetWindowMenu request{std::move(label)};
  co_await global.ask(std::move(request));  // neither a failure nor the answer is shown
}

runtime::Task<void> exit_request_task(std::shared_ptr<ManagedState> managed, std::shared_ptr<AppServices> services) {
  auto global = managed->global_state();
  if (!global) {
    co_await services->error_message_report(kNoGlobalStateText);
    co_return;
  }
  // Telling the actor starts the exit handshake. Its result comes back later as a permit, not as
  // an answer to this task.
  auto told = co_await global->tell(global_state::RequestAppExit{false});
  if (!told) co_await services->error_message_report(std::string(runtime::text(told.error())));
}

}  // namespace

RunEventHandler::RunEventHandler(std::shared_ptr<ManagedState> managed, std::shared_ptr<AppServices> services,
                                 runtime::Executor tasks)
    : managed_(std::move(managed)), services_(std::move(services)), tasks_(std::move(tasks)) {}

void RunEventHandler::on_open_urls(const std::vector<std::string>& urls) {
  for (const auto& url : urls) {
    auto path = file_utils::file_url_to_path(url);
    if (!path) {
      log_target.warn("ignored a handed-over URL that names no local file: {}", url);
      continue;
    }
    // The reference captures hold because `hand_over` calls the lambda before it returns, if at
    // all. The spawned coroutine receives copies, since it outlasts this loop.
    managed_->hand_over(url, [&] {
      // Set-up is complete, so the global actor is registered.
      if (auto global = managed_->global_state()) {
        runtime::spawn(tasks_, open_file_task(*global, services_, *path), "open handed-over file");
      }
    });
  }
}

bool RunEventHandler::on_exit_requested() {
  auto permit = managed_->exit_permit();
  // Consuming clears the grant, so a second exit request goes through the handshake again unless a
  // new grant was given.
  if (permit && permit->consume()) return true;
  runtime::spawn(tasks_, exit_request_task(managed_, services_), "exit request");
  return false;
}

void RunEventHandler::on_window_focused(const std::string& label) {
  auto global = managed_->global_state();
  if (!global) return;
  runtime::spawn(tasks_, focus_menu_task(*global, label), "window menu");
}

}  // namespace app_shell
