#pragma once
// The desktop framework's set-up hook, without the framework: prunes old log
// files, initialises the settings store, takes the files handed over so far,
// creates the exit permit and starts the start-up task. It never waits.
#include <filesystem>
#include <memory>

#include "settings/initialize_persistent_store.hpp"
#include "state/app_shell/managed_state.hpp"

namespace app_shell {

struct SetupHookContext {
  std::shared_ptr<ManagedState> managed;
  std::filesystem::path log_folder;
  settings::StoreStartupHooks store_hooks;
  // Everything but the exit permit, which the hook creates.
  global_state::GlobalStateDeps deps;
};

void run_setup_hook(SetupHookContext context);

}  // namespace app_shell
