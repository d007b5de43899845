#pragma once
// Reactions to the desktop's run events. Every entry point runs on the main
// thread and never waits: it only starts a short task on the runtime.
//   - files handed over: queued while set-up runs, opened at once afterwards;
//   - an exit request: let through only with the permit that the exit
//     handshake grants, otherwise held back and turned into the handshake;
//   - a window gaining focus: that window's menu bar is installed.
#include <memory>
#include <string>
#include <vector>

#include "state/app_shell/managed_state.hpp"

namespace app_shell {

inline constexpr const char* kNoGlobalStateText = "Unable to confirm that all documents can close.";

class RunEventHandler {
 public:
  RunEventHandler(std::shared_ptr<ManagedState> managed, std::shared_ptr<global_state::AppServices> services,
                  runtime::Executor tasks);

  // URLs that name no local file are ignored (and logged).
  void on_open_urls(const std::vector<std::string>& urls);
  // True when this exit may proceed; otherwise the exit is to be prevented.
  bool on_exit_requested();
  void on_window_focused(const std::string& label);

 private:
  std::shared_ptr<ManagedState> managed_;
  std::shared_ptr<global_state::AppServices> services_;
  runtime::Executor tasks_;
};

}  // namespace app_shell
