#pragma once
// The one task that takes the application from a running event loop to a
// state in which the user can work: it spawns the global state actor, loads
// the recent files, starts the update check, opens the files handed over at
// launch (or the welcome window when there are none) and marks set-up
// complete. Set-up is marked complete on every road, so files handed over
// later never wait in a queue that nobody reads.
#include <memory>
#include <string>
#include <vector>

#include "state/app_shell/managed_state.hpp"
#include "state/global_state/global_state_actor.hpp"

namespace app_shell {

inline constexpr const char* kWelcomeLabel = "Welcome";

runtime::Task<void> startup_task(std::shared_ptr<ManagedState> managed, global_state::GlobalStateDeps deps,
                                 std::vector<std::string> handed_over_urls);

}  // namespace app_shell
