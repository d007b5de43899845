#pragma once
// A bounded channel between tasks on any threads. A sender to a full channel
// waits for room; receivers wait for a value. Closing wakes everyone: waiting
// senders learn the channel is closed, receivers drain what is buffered and
// then get nothing. Waits can be cancelled through the task's cancellation.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <boost/asio/async_result.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/channel_error.hpp>
#include <boost/system/system_error.hpp>

#include "runtime/detail/waiter.hpp"
#include "runtime/task.hpp"

namespace runtime {

enum class TrySend { Sent, Full, Closed };

// How a sender's value reaches a receiver that waits for it: posted to the
// receiver's executor, or handed over to run on the sender's thread where
// that is safe (see Waiter::hand_over).
enum class Completion { Post, HandOver };

template <class T>
class Channel {
 public:
  // A capacity of 0 makes every send wait for a receiver (a rendezvous).
  explicit Channel(std::size_t capacity) : state_(std::make_shared<State>(capacity)) {}

  // Waits for room; false once the channel is closed (the value is dropped).
  // With `Completion::HandOver` a receiver already waiting runs on this
  // thread at once when its strand is free (see Waiter::hand_over) instead
  // of waking another thread: for a sender that is about to wait for that
  // receiver's answer anyway.
  Task<bool> send(T value, Completion completion = Completion::Post) {
    auto [ec] = co_await async_send(std::move(value), asio::as_tuple(asio::use_awaitable), completion);
    if (!ec) co_return true;
    if (ec == asio::experimental::error::channel_closed) co_return false;
    throw boost::system::system_error(ec);
  }

  // Never waits. On Full or Closed the value is left untouched.
  TrySend try_send(T& value) {
    std::unique_lock lock(state_->mutex);
    if (state_->closed) return TrySend::Closed;
    if (state_->give_to_waiting_receiver(lock, value, Completion::Post)) return TrySend::Sent;
    if (state_->items.size() >= state_->capacity) return TrySend::Full;
    state_->items.push_back(std::move(value));
    return TrySend::Sent;
  }

  // Only to a receiver that is already waiting, handed over as by `send`
  // with `Completion::HandOver`; never buffers. Full when no receiver
  // waits; on Full or Closed the value is left untouched.
  TrySend try_hand_over(T& value) {
    std::unique_lock lock(state_->mutex);
    if (state_->closed) return TrySend::Closed;
    if (state_->give_to_waiting_receiver(lock, value, Completion::HandOver)) return TrySend::Sent;
    return TrySend::Full;
  }

  // A value that is ready (buffered, or offered by a waiting sender) at
  // once, without waiting or going through the scheduler; nothing otherwise.
  std::optional<T> try_receive() {
    std::unique_lock lock(state_->mutex);
    SendWaiter released_sender;
    auto value = state_->take_ready(released_sender);
    lock.unlock();
    if (released_sender) released_sender->complete({});
    return value;
  }

  // The next value; nothing once the channel is closed and drained.
  Task<std::optional<T>> receive() {
    auto [ec, value] = co_await async_receive(asio::as_tuple(asio::use_awaitable));
    if (!ec) co_return std::move(value);
    if (ec == asio::experimental::error::channel_closed) co_return std::nullopt;
    throw boost::system::system_error(ec);
  }

  // Wakes every waiter; buffered values stay for receivers to drain.
  void close() { state_->close(false); }
  // Closes and hands back every value that was buffered or waiting to be sent.
  std::vector<T> close_and_drain() { return state_->close(true); }

  bool is_closed() const {
    std::lock_guard lock(state_->mutex);
    return state_->closed;
  }
  std::size_t size() const {
    std::lock_guard lock(state_->mutex);
    return state_->items.size();
  }

  template <class Token>
  auto async_send(T value, Token&& token, Completion completion = Completion::Post) {
    return asio::async_initiate<Token, void(boost::system::error_code)>(
        [state = state_, completion](auto handler, T moved) {
          state->initiate_send(std::move(handler), std::move(moved), completion);
        },
        token, std::move(value));
  }

  template <class Token>
  auto async_receive(Token&& token) {
    return asio::async_initiate<Token, void(boost::system::error_code, std::optional<T>)>(
        [state = state_](auto handler) { state->initiate_receive(std::move(handler)); }, token);
  }

 private:
  using SendWaiter = std::unique_ptr<detail::Waiter<boost::system::error_code>>;
  using ReceiveWaiter = std::unique_ptr<detail::Waiter<boost::system::error_code, std::optional<T>>>;
  struct PendingSend {
    T value;
    SendWaiter waiter;
  };
  enum Side { kSenders, kReceivers };

  struct State final : detail::WaiterOwner, std::enable_shared_from_this<State> {
    explicit State(std::size_t cap) : capacity(cap) {}

    mutable std::mutex mutex;
    const std::size_t capacity;
    bool closed = false;
    std::deque<T> items;
    detail::WaitQueue<PendingSend> senders;
    detail::WaitQueue<ReceiveWaiter> receivers;

    template <class Handler>
    void initiate_send(Handler handler, T value, Completion completion) {
      std::unique_lock lock(mutex);
      if (closed) {
        lock.unlock();
        detail::make_waiter<boost::system::error_code>(std::move(handler))
            ->complete(asio::experimental::error::channel_closed);
        return;
      }
      if (give_to_waiting_receiver(lock, value, completion)) {
        detail::make_waiter<boost::system::error_code>(std::move(handler))->complete({});
        return;
      }
      if (items.size() < capacity) {
        items.push_back(std::move(value));
        lock.unlock();
        detail::make_waiter<boost::system::error_code>(std::move(handler))->complete({});
        return;
      }
      const uint64_t id = senders.reserve_id();
      detail::connect_cancellation(handler, this->shared_from_this(), id, kSenders);
      detail::track_for_shutdown(handler, this->shared_from_this());
      senders.push(id, PendingSend{std::move(value), detail::make_waiter<boost::system::error_code>(std::move(handler))});
    }

    // Under the lock: the first waiting receiver gets `value` (and the lock
    // is released); false, with the lock held, when none waits.
    bool give_to_waiting_receiver(std::unique_lock<std::mutex>& lock, T& value, Completion completion) {
      if (receivers.empty()) return false;
      auto receiver = receivers.pop_front();
      lock.unlock();
      if (completion == Completion::HandOver) {
        receiver->hand_over({}, std::optional<T>(std::move(value)));
      } else {
        receiver->complete({}, std::optional<T>(std::move(value)));
      }
      return true;
    }

    // Under the lock: the next value that is ready, if any. A sender whose
    // value this takes or moves into the room freed is handed back in
    // `released_sender`, to be completed outside the lock.
    std::optional<T> take_ready(SendWaiter& released_sender) {
      std::optional<T> value;
      if (!items.empty()) {
        value.emplace(std::move(items.front()));
        items.pop_front();
        if (!senders.empty()) {  // the room just freed goes to the longest-waiting sender
          auto pending = senders.pop_front();
          items.push_back(std::move(pending.value));
          released_sender = std::move(pending.waiter);
        }
      } else if (!senders.empty()) {  // rendezvous: take the value straight from a sender
        auto pending = senders.pop_front();
        value.emplace(std::move(pending.value));
        released_sender = std::move(pending.waiter);
      }
      return value;
    }

    template <class Handler>
    void initiate_receive(Handler handler) {
      std::unique_lock lock(mutex);
      SendWaiter released_sender;
      std::optional<T> value = take_ready(released_sender);
      if (!value && !closed) {
        const uint64_t id = receivers.reserve_id();
        detail::connect_cancellation(handler, this->shared_from_this(), id, kReceivers);
        detail::track_for_shutdown(handler, this->shared_from_this());
        receivers.push(id, detail::make_waiter<boost::system::error_code, std::optional<T>>(std::move(handler)));
        return;
      }
      lock.unlock();
      if (released_sender) released_sender->complete({});
      auto waiter = detail::make_waiter<boost::system::error_code, std::optional<T>>(std::move(handler));
      if (value) {
        waiter->complete({}, std::move(value));
      } else {
        waiter->complete(asio::experimental::error::channel_closed, std::nullopt);
      }
    }

    void cancel_waiter(int side, uint64_t id) {
      std::unique_lock lock(mutex);
      if (side == kSenders) {
        auto pending = senders.take(id);
        lock.unlock();
        if (pending) pending->waiter->complete(asio::error::operation_aborted);
      } else {
        auto receiver = receivers.take(id);
        lock.unlock();
        if (receiver) (*receiver)->complete(asio::error::operation_aborted, std::nullopt);
      }
    }

    void drop_waiters_of(asio::execution_context* context) override {
      std::unique_lock lock(mutex);
      auto dropped_senders = senders.take_of(context, [](const PendingSend& p) -> auto& { return *p.waiter; });
      auto dropped_receivers = receivers.take_of(context, [](const ReceiveWaiter& w) -> auto& { return *w; });
      lock.unlock();
      // Destroyed here, outside the lock: a dropped task may own this channel.
    }

    std::vector<T> close(bool drain) {
      std::unique_lock lock(mutex);
      closed = true;
      auto waiting_senders = senders.take_all();
      auto waiting_receivers = receivers.take_all();
      std::vector<T> drained;
      if (drain) {
        for (auto& item : items) drained.push_back(std::move(item));
        items.clear();
      }
      lock.unlock();
      for (auto& [id, pending] : waiting_senders) {
        if (drain) drained.push_back(std::move(pending.value));
        pending.waiter->complete(asio::experimental::error::channel_closed);
      }
      for (auto& [id, receiver] : waiting_receivers) {
        receiver->complete(asio::experimental::error::channel_closed, std::nullopt);
      }
      return drained;
    }
  };

  std::shared_ptr<State> state_;
};

}  // namespace runtime
