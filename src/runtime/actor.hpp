#pragma once
// Actors: an actor is a plain value whose `handle(Message)` overloads are its
// message handlers, one per message type. Each handler returns its reply (or
// nothing), directly or as a `Task`. The actor runs on a strand of its own
// and handles one message at a time, to the end, including everything the
// handler awaits. Its mailbox holds 64 messages; a sender to a full mailbox
// waits for room.
//
//   ask:  send a message and await the reply (with `Completion::HandOver`,
//         handled on the asker's thread when the actor is idle);
//   ask_if_idle: ask only an actor that waits for mail, on this thread;
//   tell: send a message and go on once it is queued.
//
// Two g++ 12 coroutine faults shape how callers write coroutines:
//   - a brace-initialised aggregate temporary with non-trivial members in the
//     same statement as a co_await is destroyed twice: build the message in
//     a named variable, then `co_await ref.ask(std::move(message))`;
//   - a co_await inside an if or while condition can resume a broken frame:
//     await into a named variable first, then test it.
//
// Optional hooks: `on_start(WeakActorRef<A>)` (or `on_start()`) runs before
// the first message; `on_stop()` after the last. `stop()` lets the current
// message finish and drops the queued ones, whose askers learn "actor
// stopped"; later sends fail with "actor not running". The actor also stops
// when the last `ActorRef` to it is dropped.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/strand.hpp>

#include "logging/log.hpp"
#include "runtime/actor_error.hpp"
#include "runtime/channel.hpp"
#include "runtime/detail/hand_over_executor.hpp"
#include "runtime/spawn.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"
#include "util/expected.hpp"

namespace runtime {

inline constexpr std::size_t kMailboxCapacity = 64;

template <class T>
using ActorResult = util::Expected<T, ActorError>;

namespace detail {

template <class T>
struct TaskValue {
  using type = T;
  static constexpr bool is_task = false;
};
template <class T>
struct TaskValue<Task<T>> {
  using type = T;
  static constexpr bool is_task = true;
};

template <class A, class M>
using RawReply = decltype(std::declval<A&>().handle(std::declval<M>()));

template <class T>
using UnitIfVoid = std::conditional_t<std::is_void_v<T>, Unit, T>;

}  // namespace detail

// What asking actor `A` with message `M` answers.
template <class A, class M>
using ReplyOf = detail::UnitIfVoid<typename detail::TaskValue<detail::RawReply<A, M>>::type>;

template <class A>
class ActorRef;
template <class A>
class WeakActorRef;

namespace detail {

// Runs the one handler of `M`, whatever form its result takes.
template <class A, class M>
Task<ReplyOf<A, M>> invoke_handler(A& actor, M message) {
  using Raw = RawReply<A, M>;
  using Value = typename TaskValue<Raw>::type;
  if constexpr (TaskValue<Raw>::is_task) {
    if constexpr (std::is_void_v<Value>) {
      co_await actor.handle(std::move(message));
      co_return Unit{};
    } else {
      co_return co_await actor.handle(std::move(message));
    }
  } else if constexpr (std::is_void_v<Raw>) {
    actor.handle(std::move(message));
    co_return Unit{};
  } else {
    co_return actor.handle(std::move(message));
  }
}

template <class A>
struct Envelope {
  virtual ~Envelope() = default;
  virtual Task<void> deliver(A& actor) = 0;
};

template <class A, class M>
struct TellEnvelope final : Envelope<A> {
  explicit TellEnvelope(M m) : message(std::move(m)) {}
  Task<void> deliver(A& actor) override { co_await invoke_handler(actor, std::move(message)); }
  M message;
};

template <class A, class M>
struct AskEnvelope final : Envelope<A> {
  AskEnvelope(M m, Channel<ReplyOf<A, M>> r) : message(std::move(m)), reply(std::move(r)) {}
  // An envelope dropped unanswered (the actor stopped) closes the reply
  // channel, which the asker reads as "actor stopped".
  ~AskEnvelope() override { reply.close(); }
  Task<void> deliver(A& actor) override {
    auto answer = co_await invoke_handler(actor, std::move(message));
    reply.try_send(answer);
  }
  M message;
  Channel<ReplyOf<A, M>> reply;
};

template <class A>
struct ActorCore {
  explicit ActorCore(A value) : actor(std::move(value)) {}

  void stop() {
    // Dropped here: queued asks are answered "actor stopped".
    auto dropped = mailbox.close_and_drain();
  }

  Channel<std::unique_ptr<Envelope<A>>> mailbox{kMailboxCapacity};
  Channel<Unit> stopped{0};  // closed once the actor has stopped
  std::optional<A> actor;
};

// Shared by all strong references; the last one to go stops the actor.
template <class A>
struct ActorHandle {
  explicit ActorHandle(std::shared_ptr<ActorCore<A>> c) : core(std::move(c)) {}
  ~ActorHandle() { core->stop(); }
  std::shared_ptr<ActorCore<A>> core;
};

inline const logging::Target& actor_log() {
  static const logging::Target target("orvelle::runtime::actor");
  return target;
}

template <class A>
Task<void> call_start_hook(A& actor, WeakActorRef<A> self) {
  if constexpr (requires { actor.on_start(self); }) {
    if constexpr (TaskValue<decltype(actor.on_start(self))>::is_task) {
      co_await actor.on_start(self);
    } else {
      actor.on_start(self);
    }
  } else if constexpr (requires { actor.on_start(); }) {
    if constexpr (TaskValue<decltype(actor.on_start())>::is_task) {
      co_await actor.on_start();
    } else {
      actor.on_start();
    }
  }
}

template <class A>
Task<void> call_stop_hook(A& actor) {
  if constexpr (requires { actor.on_stop(); }) {
    if constexpr (TaskValue<decltype(actor.on_stop())>::is_task) {
      co_await actor.on_stop();
    } else {
      actor.on_stop();
    }
  }
  co_return;
}

template <class A>
Task<void> run_actor(std::shared_ptr<ActorCore<A>> core, WeakActorRef<A> self) {
  try {
    co_await call_start_hook(*core->actor, std::move(self));
    for (;;) {
      auto envelope = co_await core->mailbox.receive();
      if (!envelope) break;
      co_await (*envelope)->deliver(*core->actor);
    }
  } catch (const std::exception& e) {
    // A handler that throws has a bug; the actor stops rather than go on
    // with state the handler may have left half changed.
    actor_log().error("actor stopped after a handler failed: {}", e.what());
  }
  core->stop();
  try {
    co_await call_stop_hook(*core->actor);
  } catch (const std::exception& e) {
    actor_log().error("actor stop hook failed: {}", e.what());
  }
  core->actor.reset();  // releases what the actor held, its own references included
  core->stopped.close();
}

}  // namespace detail

namespace detail {

// The sending halves are coroutines over pointers only: messages are moved
// into their envelope by ordinary functions first (g++ 12 mishandles
// by-value class parameters of coroutines built from temporaries).
template <class R>
Task<ActorResult<R>> await_answer(Channel<R> reply) {
  auto answer = co_await reply.receive();
  if (!answer) co_return util::unexpected(ActorError::Stopped);
  co_return std::move(*answer);
}

template <class A, class R>
Task<ActorResult<R>> ask_envelope(std::shared_ptr<ActorCore<A>> core, std::unique_ptr<Envelope<A>> envelope,
                                  Channel<R> reply, Completion completion) {
  const bool queued = co_await core->mailbox.send(std::move(envelope), completion);
  if (!queued) co_return util::unexpected(ActorError::NotRunning);
  co_return co_await await_answer(std::move(reply));
}

template <class A, class R>
Task<ActorResult<R>> ask_envelope_within(std::shared_ptr<ActorCore<A>> core, std::unique_ptr<Envelope<A>> envelope,
                                         Channel<R> reply, std::chrono::steady_clock::duration limit) {
  using namespace asio::experimental::awaitable_operators;
  auto sent = co_await (core->mailbox.send(std::move(envelope)) || sleep_for(limit));
  if (sent.index() == 1) co_return util::unexpected(ActorError::Timeout);
  if (!std::get<0>(sent)) co_return util::unexpected(ActorError::NotRunning);
  auto answer = co_await (reply.receive() || sleep_for(limit));
  if (answer.index() == 1) co_return util::unexpected(ActorError::Timeout);
  auto& value = std::get<0>(answer);
  if (!value) co_return util::unexpected(ActorError::Stopped);
  co_return std::move(*value);
}

template <class A>
Task<void> wait_until_stopped(std::shared_ptr<ActorCore<A>> core) {
  co_await core->stopped.receive();
}

template <class A>
Task<ActorResult<Unit>> tell_envelope(std::shared_ptr<ActorCore<A>> core, std::unique_ptr<Envelope<A>> envelope) {
  const bool queued = co_await core->mailbox.send(std::move(envelope));
  if (!queued) co_return util::unexpected(ActorError::NotRunning);
  co_return Unit{};
}

}  // namespace detail

// The answer to an ask whose turn may be over already (ask_if_idle): taken
// at once, without a trip through the scheduler, when the turn has given
// it; awaited while the turn goes on.
template <class R>
class Answer {
 public:
  explicit Answer(Channel<R> reply) : reply_(std::move(reply)) {}

  // The answer once the actor has given it ("actor stopped" when it stopped
  // without one); nothing while its turn goes on.
  std::optional<ActorResult<R>> ready() {
    std::optional<ActorResult<R>> answer;
    auto value = reply_.try_receive();
    const bool closed = !value && reply_.is_closed();
    if (closed) value = reply_.try_receive();  // given just before the close
    if (value) {
      answer.emplace(std::move(*value));
    } else if (closed) {
      answer.emplace(util::unexpected(ActorError::Stopped));
    }
    return answer;
  }
  Task<ActorResult<R>> wait() { return detail::await_answer(reply_); }

 private:
  Channel<R> reply_;
};

template <class A>
class ActorRef {
 public:
  // With `Completion::HandOver`, for a caller that has nothing to do but
  // wait for the answer: when the actor is idle, the message is handled at
  // once on the caller's thread instead of waking another one. The actor
  // still handles one message at a time on its own strand, and never inside
  // another hand-over (see Waiter::hand_over).
  template <class M>
  Task<ActorResult<ReplyOf<A, M>>> ask(M message, Completion completion = Completion::Post) const {
    Channel<ReplyOf<A, M>> reply(1);
    auto envelope = std::make_unique<detail::AskEnvelope<A, M>>(std::move(message), reply);
    return detail::ask_envelope<A>(handle_->core, std::move(envelope), std::move(reply), completion);
  }

  // Asks only an actor that is waiting for mail: the message is handed over
  // as by ask with `Completion::HandOver`, so its turn has usually run when
  // this returns and the answer is ready. Nothing, with the message left as
  // it was, when the actor is busy or not running: the caller can queue it
  // as usual instead of waiting behind the actor's work.
  template <class M>
  std::optional<Answer<ReplyOf<A, M>>> ask_if_idle(M& message) const {
    Channel<ReplyOf<A, M>> reply(1);
    auto ask = std::make_unique<detail::AskEnvelope<A, M>>(std::move(message), reply);
    M& carried = ask->message;
    std::unique_ptr<detail::Envelope<A>> envelope = std::move(ask);
    if (handle_->core->mailbox.try_hand_over(envelope) != TrySend::Sent) {
      message = std::move(carried);
      return std::nullopt;
    }
    return Answer<ReplyOf<A, M>>(std::move(reply));
  }

  // Like ask, but gives up with "timeout" when no answer came in time. The
  // message stays queued; its late answer is dropped.
  template <class M>
  Task<ActorResult<ReplyOf<A, M>>> ask_with_timeout(M message, std::chrono::steady_clock::duration limit) const {
    Channel<ReplyOf<A, M>> reply(1);
    auto envelope = std::make_unique<detail::AskEnvelope<A, M>>(std::move(message), reply);
    return detail::ask_envelope_within<A>(handle_->core, std::move(envelope), std::move(reply), limit);
  }

  template <class M>
  Task<ActorResult<Unit>> tell(M message) const {
    return detail::tell_envelope<A>(handle_->core, std::make_unique<detail::TellEnvelope<A, M>>(std::move(message)));
  }

  // Never waits: a full mailbox answers "mailbox full".
  template <class M>
  ActorResult<Unit> try_tell(M message) const {
    std::unique_ptr<detail::Envelope<A>> envelope = std::make_unique<detail::TellEnvelope<A, M>>(std::move(message));
    switch (handle_->core->mailbox.try_send(envelope)) {
      case TrySend::Sent:
        return Unit{};
      case TrySend::Full:
        return util::unexpected(ActorError::MailboxFull);
      case TrySend::Closed:
        break;
    }
    return util::unexpected(ActorError::NotRunning);
  }

  void stop() const { handle_->core->stop(); }
  bool is_running() const { return !handle_->core->mailbox.is_closed(); }
  // Ends once the actor has stopped and its stop hook has run.
  Task<void> wait_stopped() const { return detail::wait_until_stopped(handle_->core); }

  bool operator==(const ActorRef& other) const { return handle_->core == other.handle_->core; }

 private:
  friend class WeakActorRef<A>;
  template <class B>
  friend ActorRef<B> spawn_actor(Executor executor, B actor);
  explicit ActorRef(std::shared_ptr<detail::ActorHandle<A>> handle) : handle_(std::move(handle)) {}
  std::shared_ptr<detail::ActorHandle<A>> handle_;
};

// A reference that does not keep the actor running; an actor keeps one to
// itself so that it can hand its own reference to the tasks it starts.
template <class A>
class WeakActorRef {
 public:
  WeakActorRef() = default;
  explicit WeakActorRef(const ActorRef<A>& ref) : handle_(ref.handle_) {}
  std::optional<ActorRef<A>> lock() const {
    if (auto handle = handle_.lock()) return ActorRef<A>(std::move(handle));
    return std::nullopt;
  }

 private:
  std::weak_ptr<detail::ActorHandle<A>> handle_;
};

template <class A>
[[nodiscard]] ActorRef<A> spawn_actor(Executor executor, A actor) {
  auto core = std::make_shared<detail::ActorCore<A>>(std::move(actor));
  ActorRef<A> ref(std::make_shared<detail::ActorHandle<A>>(core));
  // Over HandOverExecutor, so that an idle actor's turn can be handed over
  // on a thread of any context.
  Executor inner(detail::HandOverExecutor(std::move(executor)));
  spawn(asio::make_strand(std::move(inner)), detail::run_actor(core, WeakActorRef<A>(ref)), "actor");
  return ref;
}

}  // namespace runtime
