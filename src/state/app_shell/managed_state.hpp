#pragma once
// The application state that exists outside the actors: the files handed
// over before set-up finished (`OpenedUrls`), whether set-up is complete
// (`SetupCompleteState`), the exit permit and the global state actor once
// they are registered. Reachable from every thread.
//
// Lock order: `SetupCompleteState` first, `OpenedUrls` inside it. A file is
// decided wholly before or wholly after set-up completes, and set-up is
// marked complete under the same lock that takes the last queued files, so
// no file handed over during start-up is lost or opened twice.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "state/app_shell/app_exit_permit.hpp"
#include "state/global_state/global_state_actor.hpp"

namespace app_shell {

struct OpenedUrls {
  std::mutex mutex;
  std::vector<std::string> urls;  // in the order they were handed over
};

struct SetupCompleteState {
  std::mutex mutex;
  bool complete = false;
};

class ManagedState {
 public:
  // Run-event handler: queues the URL while set-up runs; once it is complete
  // calls `open_now` instead, under the set-up lock (it must only start a task).
  void hand_over(std::string url, const std::function<void()>& open_now);

  // Set-up hook: takes the URLs queued so far.
  std::vector<std::string> take_queued_urls();

  // Start-up task's last step: the URLs that arrived since they were last
  // taken, in order; when there are none, set-up is marked complete under the
  // same lock, and every later file opens at once.
  std::vector<std::string> take_late_urls_or_complete();

  bool setup_complete();

  void register_exit_permit(AppExitPermit permit);
  std::optional<AppExitPermit> exit_permit();

  void register_global_state(global_state::GlobalStateRef global);
  std::optional<global_state::GlobalStateRef> global_state();

 private:
  SetupCompleteState setup_complete_;
  OpenedUrls opened_urls_;

  std::mutex registered_mutex_;
  std::optional<AppExitPermit> exit_permit_;
  std::optional<global_state::GlobalStateRef> global_state_;
};

}  // namespace app_shell
