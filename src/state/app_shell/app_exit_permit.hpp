#pragma once
// The one-shot permission to let an exit request through. Only the global
// actor grants it, after every open document agreed; the run-event handler
// consumes it with one atomic exchange, so one grant lets exactly one exit
// pass. Copies share the flag.
#include <atomic>
#include <memory>

namespace app_shell {

class AppExitPermit {
 public:
  AppExitPermit() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

  void grant() const { flag_->store(true); }
  // Withdraws a grant that was not used (an exit that could not be carried out).
  void revoke() const { flag_->store(false); }
  // True at most once per grant.
  bool consume() const { return flag_->exchange(false); }
  bool granted() const { return flag_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace app_shell
