/*
 * Prepares logs, settings and the exit permit in that order, then spawns the start-up task with
 * the files queued so far.
 */
#include "state/app_shell/setup_hook.hpp"

#include "logging/prune_logs.hpp"
#include "logging/stage_marks.hpp"
#include "runtime/spawn.hpp"
#include "state/app_shell/startup_task.hpp"

namespace app_shell {

void run_setup_hook(SetupHookContext context) {
  logging::mark_start("set-up begins");
  logging::prune_old_logs(context.log_folder);
  logging::mark_start("old logs pruned");
  settings::initialize_persistent_store(*context.deps.settings, context.store_hooks);
  logging::mark_start("settings read");
  auto urls = context.managed->take_queued_urls();
  AppExitPermit permit;
  context.managed->register_exit_permit(permit);
  context.deps.exit_permit = permit;
  // Copied out first, because `context.deps` is moved from in the call that also needs the
  // executor.
  const auto executor = context.deps.tasks;
  runtime::spawn(executor, startup_task(context.managed, std::move(context.deps), std::move(urls)), "start-up");
}

}  // namespace app_shell
