#pragma once
// Type-erased pending completions for the runtime's own asynchronous
// primitives (channels and what is built on them). A waiter keeps its
// handler's executor busy while it waits, completes by posting to that
// executor (never under the owner's lock) or, when the completer asks for a
// hand-over, by running it on the completing thread where that is safe (see
// `hand_over`); it can be cancelled through the handler's cancellation slot.
// When the handler's execution context shuts down, its waiters are destroyed
// without being completed, as Asio does with its own pending operations;
// otherwise a task suspended on a channel it owns would keep itself alive.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/strand.hpp>

#include "runtime/detail/hand_over_executor.hpp"
#include "runtime/task.hpp"

namespace runtime::detail {

// True on a thread while a handed-over handler runs on it: whatever that
// handler completes meanwhile is posted, so hand-overs never nest and no
// task is ever resumed inside another handed-over one.
inline thread_local bool in_hand_over = false;

template <class... Args>
class Waiter {
 public:
  virtual ~Waiter() = default;
  // Hands the results to the waiting handler on its own executor.
  virtual void complete(Args... args) = 0;
  // Like `complete`, but the handler runs on this thread at once when its
  // executor is a strand that is idle (a strand busy on another thread
  // queues it, so it never runs on two threads) and this thread runs the
  // strand's context, or the strand is an actor's (over HandOverExecutor).
  // On this strand's own thread, for any other executor and inside another
  // hand-over it is posted as by `complete`.
  virtual void hand_over(Args... args) = 0;
  // The execution context the handler runs in.
  virtual asio::execution_context* context() const = 0;
};

// Something that holds waiters: told to drop those of a context that is
// shutting down.
class WaiterOwner {
 public:
  virtual ~WaiterOwner() = default;
  virtual void drop_waiters_of(asio::execution_context* context) = 0;
};

// One per execution context: remembers which owners hold waiters of it.
class WaiterRegistry final : public asio::execution_context::service {
 public:
  using key_type = WaiterRegistry;
  inline static asio::execution_context::id id;

  explicit WaiterRegistry(asio::execution_context& context) : asio::execution_context::service(context) {}

  void track(const std::shared_ptr<WaiterOwner>& owner) {
    std::lock_guard lock(mutex_);
    if (owners_.size() >= prune_at_) {
      std::erase_if(owners_, [](const auto& entry) { return entry.second.expired(); });
      prune_at_ = std::max<std::size_t>(64, owners_.size() * 2);
    }
    owners_.try_emplace(owner.get(), owner);
  }

 private:
  void shutdown() override {
    std::unordered_map<WaiterOwner*, std::weak_ptr<WaiterOwner>> owners;
    {
      std::lock_guard lock(mutex_);
      owners.swap(owners_);
    }
    for (auto& [raw, weak] : owners) {
      if (auto owner = weak.lock()) owner->drop_waiters_of(&context());
    }
  }

  std::mutex mutex_;
  std::unordered_map<WaiterOwner*, std::weak_ptr<WaiterOwner>> owners_;
  std::size_t prune_at_ = 64;
};

// True for a task's strand that is not running on this thread. Only the
// runtime's own strands are handed over to: of another executor it cannot be
// told whether the handler would run inside its own strand.
template <class Executor>
bool on_idle_strand(const Executor& executor) {
  if constexpr (std::is_same_v<Executor, asio::any_io_executor>) {
    const auto* strand = executor.template target<asio::strand<asio::any_io_executor>>();
    return strand != nullptr && !strand->running_in_this_thread();
  } else {
    return false;
  }
}

template <class Handler, class... Args>
class WaiterFor final : public Waiter<Args...> {
 public:
  explicit WaiterFor(Handler handler)
      : work_(asio::make_work_guard(asio::get_associated_executor(handler))), handler_(std::move(handler)) {}

  asio::execution_context* context() const override {
    return &asio::query(work_.get_executor(), asio::execution::context);
  }

  void complete(Args... args) override {
    auto executor = work_.get_executor();
    asio::post(executor, [handler = std::move(handler_), ... values = std::move(args)]() mutable {
      std::move(handler)(std::move(values)...);
    });
    work_.reset();
  }

  void hand_over(Args... args) override {
    auto executor = work_.get_executor();
    if (in_hand_over || !on_idle_strand(executor)) return complete(std::move(args)...);
    // An idle actor's strand starts here even off its context's threads.
    hand_over_here = true;
    asio::dispatch(executor, [handler = std::move(handler_), ... values = std::move(args)]() mutable {
      hand_over_here = false;
      struct Mark {
        bool outer = std::exchange(in_hand_over, true);
        ~Mark() { in_hand_over = outer; }
      } mark;
      std::move(handler)(std::move(values)...);
    });
    hand_over_here = false;
    work_.reset();
  }

 private:
  asio::executor_work_guard<asio::associated_executor_t<Handler>> work_;
  Handler handler_;
};

template <class... Args, class Handler>
std::unique_ptr<Waiter<Args...>> make_waiter(Handler&& handler) {
  return std::make_unique<WaiterFor<std::decay_t<Handler>, Args...>>(std::forward<Handler>(handler));
}

// Waiters in arrival order, each with an id so that a cancellation can find
// its own entry. Not locked: the owner guards it with its own mutex.
// `waiter_of(entry)` gives an entry's waiter.
template <class Entry>
class WaitQueue {
 public:
  // Removes the entries whose handlers run in `context`.
  template <class WaiterOf>
  std::vector<Entry> take_of(asio::execution_context* context, WaiterOf waiter_of) {
    std::vector<Entry> taken;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (waiter_of(it->second).context() == context) {
        taken.push_back(std::move(it->second));
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    return taken;
  }

  // Ids are reserved before the entry becomes visible, so that a cancellation
  // hook can be installed before another thread could complete the entry.
  uint64_t reserve_id() { return next_id_++; }
  void push(uint64_t id, Entry entry) { entries_.push_back({id, std::move(entry)}); }
  bool empty() const { return entries_.empty(); }
  Entry pop_front() {
    Entry entry = std::move(entries_.front().second);
    entries_.pop_front();
    return entry;
  }
  // Removes the entry with this id; nothing when it has already completed.
  std::optional<Entry> take(uint64_t id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == id) {
        std::optional<Entry> out(std::move(it->second));
        entries_.erase(it);
        return out;
      }
    }
    return std::nullopt;
  }
  std::deque<std::pair<uint64_t, Entry>> take_all() { return std::exchange(entries_, {}); }

 private:
  uint64_t next_id_ = 1;
  std::deque<std::pair<uint64_t, Entry>> entries_;
};

// Installed in a waiting handler's cancellation slot. It holds only a weak
// reference, so a late emission after completion finds nothing to cancel.
template <class Owner>
struct CancelWaiter {
  std::weak_ptr<Owner> owner;
  uint64_t id;
  int side;  // which of the owner's queues holds the waiter

  void operator()(asio::cancellation_type type) const {
    constexpr auto stops = asio::cancellation_type::terminal | asio::cancellation_type::partial |
                           asio::cancellation_type::total;
    if ((type & stops) == asio::cancellation_type::none) return;
    if (auto locked = owner.lock()) locked->cancel_waiter(side, id);
  }
};

// Makes sure the context that runs `handler` will drop the owner's waiters
// when it shuts down.
template <class Handler>
void track_for_shutdown(const Handler& handler, const std::shared_ptr<WaiterOwner>& owner) {
  auto executor = asio::get_associated_executor(handler);
  asio::use_service<WaiterRegistry>(asio::query(executor, asio::execution::context)).track(owner);
}

template <class Owner, class Handler>
void connect_cancellation(const Handler& handler, const std::shared_ptr<Owner>& owner, uint64_t id, int side) {
  auto slot = asio::get_associated_cancellation_slot(handler);
  if (slot.is_connected()) slot.template emplace<CancelWaiter<Owner>>(CancelWaiter<Owner>{owner, id, side});
}

}  // namespace runtime::detail
