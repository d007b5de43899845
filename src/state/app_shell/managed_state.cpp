/*
 * Guards the hand-over of files between the run-event handler and start-up with two nested locks,
 * and the registered objects with a third, separate one.
 */
#include "state/app_shell/managed_state.hpp"

namespace app_shell {

void ManagedState::hand_over(std::string url, const std::function<void()>& open_now) {
  std::lock_guard setup_lock(setup_complete_.mutex);
  if (setup_complete_.complete) {
    // Runs with the set-up lock held, so `open_now` must not call back into `hand_over` or
    // `setup_complete`; `global_state` uses another mutex and may be called.
    open_now();
    return;
  }
  std::lock_guard urls_lock(opened_urls_.mutex);
  opened_urls_.urls.push_back(std::move(url));
}

std::vector<std::string> ManagedState::take_queued_urls() {
  std::lock_guard urls_lock(opened_urls_.mutex);
  return std::exchange(opened_urls_.urls, {});
}

// With two late URLs, both are returned and set-up stays incomplete, so the caller must call
// again; an empty answer means it is now complete.
std::vector<std::string> ManagedState::take_late_urls_or_complete() {
  std::lock_guard setup_lock(setup_complete_.mutex);
  std::lock_guard urls_lock(opened_urls_.mutex);
  if (opened_urls_.urls.empty()) setup_complete_.complete = true;
  return std::exchange(opened_urls_.urls, {});
}

bool ManagedState::setup_complete() {
  std::lock_guard setup_lock(setup_complete_.mutex);
  return setup_complete_.complete;
}

void ManagedState::register_exit_permit(AppExitPermit permit) {
  std::lock_guard lock(registered_mutex_);
  exit_permit_ = std::move(permit);
}

std::optional<AppExitPermit> ManagedState::exit_permit() {
  std::lock_guard lock(registered_mutex_);
  return exit_permit_;
}

void ManagedState::register_global_state(global_state::GlobalStateRef global) {
  std::lock_guard lock(registered_mutex_);
  global_state_ = std::move(global);
}

std::optional<global_state::GlobalStateRef> ManagedState::global_state() {
  std::lock_guard lock(registered_mutex_);
  return global_state_;
}

}  // namespace app_shell
