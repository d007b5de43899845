/*
 * A source and its tokens share one state, whose mutex orders registering against cancelling: a
 * callback is either stored before the flag flips and run by cancel(), or finds the flag set and
 * runs at once in on_cancel().
 */
#include "runtime/cancellation.hpp"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace runtime {
namespace detail {

struct CancellationState {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  // Starts at 1 because id 0 means nothing was registered.
  uint64_t next_id = 1;
  std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
};

}  // namespace detail

bool CancellationToken::is_cancelled() const { return state_ && state_->cancelled.load(); }

uint64_t CancellationToken::on_cancel(std::function<void()> callback) const {
  if (!state_) return 0;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->cancelled.load()) {
      const uint64_t id = state_->next_id++;
      state_->callbacks.emplace_back(id, std::move(callback));
      return id;
    }
  }
  callback();
  return 0;
}

// Has no effect once cancel() has taken the list, so the callback may still run after this
// returns.
void CancellationToken::remove_callback(uint64_t id) const {
  if (!state_ || id == 0) return;
  std::lock_guard lock(state_->mutex);
  std::erase_if(state_->callbacks, [id](const auto& entry) { return entry.first == id; });
}

CancellationSource::CancellationSource() : state_(std::make_shared<detail::CancellationState>()) {}

void CancellationSource::cancel() const {
  std::vector<std::pair<uint64_t, std::function<void()>>> callbacks;
  {
    std::lock_guard lock(state_->mutex);
    // Only the first cancel gets past this, so callbacks run once.
    if (state_->cancelled.exchange(true)) return;
    callbacks.swap(state_->callbacks);
  }
  // Outside the lock: a callback may register or remove others.
  for (auto& [id, callback] : callbacks) callback();
}

bool CancellationSource::is_cancelled() const { return state_->cancelled.load(); }

}  // namespace runtime
