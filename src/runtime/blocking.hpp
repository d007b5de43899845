#pragma once
// Running blocking work (file reads, PDF work) off the scheduler threads. The
// caller's task waits and resumes on its own executor with the result; an
// exception thrown by the work is rethrown in the caller.
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>

#include "runtime/channel.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"

namespace runtime {

template <class Executor, class Fn>
auto run_blocking(Executor pool, Fn fn) -> Task<std::invoke_result_t<Fn&>> {
  using Result = std::invoke_result_t<Fn&>;
  co_return co_await asio::co_spawn(
      std::move(pool), [fn = std::move(fn)]() mutable -> Task<Result> { co_return fn(); }, asio::use_awaitable);
}

// Two pieces of blocking work on the pool at the same time; the caller resumes
// once both have ended, so the work may use the caller's locals. An exception
// from either is rethrown then (the first's when both throw). Not Asio's
// awaitable operators: when one piece throws they cancel the other, whose
// completion then ends the program, and they cost each caller's compile a
// sixth of its time.
Task<void> run_blocking_together(Executor pool, std::function<void()> first, std::function<void()> second);

namespace detail {

template <class Result>
struct Finished {
  std::optional<Result> value;
  std::exception_ptr error;
};

template <class Result>
Task<std::optional<Result>> first_of(Channel<Finished<Result>> finished, std::chrono::steady_clock::duration limit) {
  using namespace asio::experimental::awaitable_operators;
  auto first = co_await (finished.receive() || sleep_for(limit));
  if (first.index() == 1) co_return std::nullopt;
  auto outcome = std::move(std::get<0>(first));
  if (!outcome) co_return std::nullopt;
  if (outcome->error) std::rethrow_exception(outcome->error);
  co_return std::move(outcome->value);
}

}  // namespace detail

// The same with a time limit: the caller gets nothing back when the work has
// not finished in time and goes on, while the work finishes (or stays stuck,
// as a read from a disk that stopped answering can) on the pool. The work
// owns everything it uses, since it can outlive the caller; pass it as a named
// variable, as g++ 12 destroys a closure made inside a co_await expression
// twice. Not a coroutine
// itself: the work is handed to the pool before the caller's frame holds it,
// so no copy of it lives in a coroutine frame.
template <class Executor, class Fn>
auto run_blocking_within(Executor pool, std::chrono::steady_clock::duration limit, Fn fn)
    -> Task<std::optional<std::invoke_result_t<Fn&>>> {
  using Result = std::invoke_result_t<Fn&>;
  Channel<detail::Finished<Result>> finished(1);
  asio::post(pool, [finished, fn = std::move(fn)]() mutable {
    detail::Finished<Result> outcome;
    try {
      outcome.value.emplace(fn());
    } catch (...) {
      outcome.error = std::current_exception();
    }
    (void)finished.try_send(outcome);  // the only value: there is always room
  });
  return detail::first_of(std::move(finished), limit);
}

}  // namespace runtime
