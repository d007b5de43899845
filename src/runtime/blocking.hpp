#pragma once
// Running blocking work (file reads, PDF work) off the scheduler threads. The
// caller's task waits and resumes on its own executor with the result; an
// exception thrown by the work is rethrown in the caller.
#include <type_traits>
#include <utility>

#include <boost/asio/co_spawn.hpp>

#include "runtime/task.hpp"

namespace runtime {

template <class Executor, class Fn>
auto run_blocking(Executor pool, Fn fn) -> Task<std::invoke_result_t<Fn&>> {
  using Result = std::invoke_result_t<Fn&>;
  co_return co_await asio::co_spawn(
      std::move(pool), [fn = std::move(fn)]() mutable -> Task<Result> { co_return fn(); }, asio::use_awaitable);
}

}  // namespace runtime
