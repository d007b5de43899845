#pragma once
// The executor under an actor's strand. It is the runtime's executor in all
// but one respect: while a waiter hands a completion over on this thread
// (`hand_over_here`, set by Waiter::hand_over), an idle strand over it starts
// at once on this thread even when the thread does not run the strand's
// context. That lets a thread of another context (the runtime's socket
// thread) run an idle actor's turn itself instead of waking a scheduler
// thread for it. The strand still decides: a strand busy elsewhere queues
// the handler and never asks this executor to run it.
#include <concepts>
#include <type_traits>
#include <utility>

#include <boost/asio/execution.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/require.hpp>

#include "runtime/task.hpp"

namespace runtime::detail {

// Set by a hand-over around its dispatch; the first possibly-blocking
// execution on this thread takes it.
inline thread_local bool hand_over_here = false;

class HandOverExecutor {
 public:
  // A template taking exactly `Executor`: a plain constructor would let a
  // copy convert through Executor's own constructor, which asks whether
  // this type is an executor while that is being decided.
  template <class Inner>
    requires std::same_as<Inner, Executor>
  explicit HandOverExecutor(Inner inner) noexcept : inner_(std::move(inner)) {}

  template <class Property>
  auto query(const Property& property) const noexcept
      -> decltype(asio::query(std::declval<const Executor&>(), property)) {
    return asio::query(inner_, property);
  }

  template <class Property>
    requires requires(const Executor& e, const Property& p) { asio::require(e, p); }
  HandOverExecutor require(const Property& property) const {
    return HandOverExecutor(asio::require(inner_, property));
  }

  template <class Property>
  HandOverExecutor prefer(const Property& property) const {
    return HandOverExecutor(asio::prefer(inner_, property));
  }

  template <class Function>
  void execute(Function&& function) const {
    if (hand_over_here && asio::query(inner_, asio::execution::blocking) != asio::execution::blocking.never) {
      hand_over_here = false;
      std::decay_t<Function> run(std::forward<Function>(function));
      std::move(run)();
      return;
    }
    inner_.execute(std::forward<Function>(function));
  }

  friend bool operator==(const HandOverExecutor& a, const HandOverExecutor& b) noexcept {
    return a.inner_ == b.inner_;
  }
  friend bool operator!=(const HandOverExecutor& a, const HandOverExecutor& b) noexcept { return !(a == b); }

 private:
  Executor inner_;
};

}  // namespace runtime::detail
