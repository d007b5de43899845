#pragma once
// A broadcast channel: every subscriber receives every value sent after it
// subscribed, in order. Sending never waits. A subscriber that falls more
// than `capacity` values behind is marked as lagging: it takes no more
// values and its next receive says so, so one slow receiver never holds up
// the senders or the other subscribers. When the last sender is gone,
// subscribers drain what they hold and then learn that the channel closed.
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/channel.hpp"

namespace runtime {

enum class BroadcastEnd { Lagged, Closed };

template <class T>
class BroadcastSender;
template <class T>
class BroadcastReceiver;

namespace detail {

template <class T>
struct BroadcastSubscriber {
  explicit BroadcastSubscriber(std::size_t capacity) : queue(capacity) {}
  Channel<T> queue;
  bool lagged = false;  // under the broadcast's mutex
};

template <class T>
struct BroadcastState {
  explicit BroadcastState(std::size_t cap) : capacity(cap) {}

  std::mutex mutex;
  const std::size_t capacity;
  std::size_t senders = 0;
  bool closed = false;
  std::vector<std::weak_ptr<BroadcastSubscriber<T>>> subscribers;

  void add_sender() {
    std::lock_guard lock(mutex);
    ++senders;
  }
  void drop_sender() {
    std::vector<std::shared_ptr<BroadcastSubscriber<T>>> to_close;
    {
      std::lock_guard lock(mutex);
      if (--senders > 0) return;
      closed = true;
      for (auto& weak : subscribers) {
        if (auto subscriber = weak.lock()) to_close.push_back(std::move(subscriber));
      }
      subscribers.clear();
    }
    for (auto& subscriber : to_close) subscriber->queue.close();
  }
};

}  // namespace detail

template <class T>
class BroadcastSender {
 public:
  explicit BroadcastSender(std::size_t capacity) : state_(std::make_shared<detail::BroadcastState<T>>(capacity)) {
    state_->add_sender();
  }
  BroadcastSender(const BroadcastSender& other) : state_(other.state_) { state_->add_sender(); }
  BroadcastSender(BroadcastSender&& other) noexcept : state_(std::move(other.state_)) {}
  BroadcastSender& operator=(BroadcastSender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~BroadcastSender() {
    if (state_) state_->drop_sender();
  }

  // Hands a copy of `value` to every subscriber that keeps up; answers how
  // many took it (none is not an error).
  std::size_t send(const T& value) const {
    std::lock_guard lock(state_->mutex);
    std::size_t reached = 0;
    std::erase_if(state_->subscribers, [&](const std::weak_ptr<detail::BroadcastSubscriber<T>>& weak) {
      auto subscriber = weak.lock();
      if (!subscriber) return true;
      if (subscriber->lagged) return false;
      T copy = value;
      switch (subscriber->queue.try_send(copy)) {
        case TrySend::Sent:
          ++reached;
          break;
        case TrySend::Full:
          subscriber->lagged = true;
          subscriber->queue.close();  // wakes a waiting receive, which then reports the lag
          break;
        case TrySend::Closed:
          break;
      }
      return false;
    });
    return reached;
  }

  // A receiver of every value sent from now on.
  BroadcastReceiver<T> subscribe() const;

  std::size_t subscriber_count() const {
    std::lock_guard lock(state_->mutex);
    std::size_t count = 0;
    for (const auto& weak : state_->subscribers) count += weak.expired() ? 0 : 1;
    return count;
  }

 private:
  std::shared_ptr<detail::BroadcastState<T>> state_;
};

template <class T>
class BroadcastReceiver {
 public:
  // The next value, or why there is none: the receiver lagged (it stays so)
  // or every sender is gone and nothing is left.
  Task<std::variant<T, BroadcastEnd>> receive() {
    auto value = co_await subscriber_->queue.receive();
    if (lagged()) co_return BroadcastEnd::Lagged;
    if (!value) co_return BroadcastEnd::Closed;
    co_return std::move(*value);
  }

  bool lagged() const {
    std::lock_guard lock(state_->mutex);
    return subscriber_->lagged;
  }

 private:
  friend class BroadcastSender<T>;
  BroadcastReceiver(std::shared_ptr<detail::BroadcastState<T>> state,
                    std::shared_ptr<detail::BroadcastSubscriber<T>> subscriber)
      : state_(std::move(state)), subscriber_(std::move(subscriber)) {}

  std::shared_ptr<detail::BroadcastState<T>> state_;
  std::shared_ptr<detail::BroadcastSubscriber<T>> subscriber_;
};

template <class T>
BroadcastReceiver<T> BroadcastSender<T>::subscribe() const {
  auto subscriber = std::make_shared<detail::BroadcastSubscriber<T>>(state_->capacity);
  std::lock_guard lock(state_->mutex);
  if (state_->closed) {
    subscriber->queue.close();
  } else {
    state_->subscribers.push_back(subscriber);
  }
  return BroadcastReceiver<T>(state_, std::move(subscriber));
}

}  // namespace runtime
