#pragma once
// Cancellation tokens. A `CancellationSource` cancels; the `CancellationToken`s
// it hands out observe. Work on the blocking pool polls `is_cancelled()`;
// asynchronous tasks started with a token (see spawn.hpp) stop at their
// current suspension point. A `DropGuard` cancels its source when dropped, so
// an owner stops its background task simply by letting go of the guard.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace runtime {

namespace detail {
struct CancellationState;
}

class CancellationToken {
 public:
  CancellationToken() = default;  // a token that is never cancelled

  bool is_cancelled() const;

  // Runs `callback` once, on the cancelling thread, when the source cancels
  // (at once, on this thread, when it already has). The id removes it again.
  uint64_t on_cancel(std::function<void()> callback) const;
  void remove_callback(uint64_t id) const;

 private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::CancellationState> state_;
};

class CancellationSource {
 public:
  CancellationSource();

  CancellationToken token() const { return CancellationToken(state_); }
  void cancel() const;
  bool is_cancelled() const;

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

class DropGuard {
 public:
  DropGuard() = default;
  explicit DropGuard(CancellationSource source) : source_(std::move(source)), armed_(true) {}
  DropGuard(DropGuard&& other) noexcept : source_(other.source_), armed_(std::exchange(other.armed_, false)) {}
  DropGuard& operator=(DropGuard&& other) noexcept {
    if (this != &other) {
      reset();
      source_ = other.source_;
      armed_ = std::exchange(other.armed_, false);
    }
    return *this;
  }
  DropGuard(const DropGuard&) = delete;
  DropGuard& operator=(const DropGuard&) = delete;
  ~DropGuard() { reset(); }

  // Cancels now (as dropping would).
  void reset() {
    if (std::exchange(armed_, false)) source_.cancel();
  }
  // Lets the task run on by itself; dropping the guard then cancels nothing.
  void disarm() { armed_ = false; }
  CancellationToken token() const { return source_.token(); }

 private:
  CancellationSource source_;
  bool armed_ = false;
};

}  // namespace runtime
