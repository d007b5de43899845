#pragma once
// Starting tasks. Every task is detached and named: an exception that ends
// one is logged with its name instead of vanishing. A task started with a
// cancellation token stops at its current suspension point when the token is
// cancelled; `spawn_guarded` hands back the guard that does so when dropped.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/cancellation.hpp"
#include "runtime/task.hpp"

namespace runtime {

void spawn(Executor executor, Task<void> task, std::string_view name);
void spawn(Executor executor, Task<void> task, std::string_view name, CancellationToken token);
[[nodiscard]] DropGuard spawn_guarded(Executor executor, Task<void> task, std::string_view name);

// A coroutine lambda called on the spot dies with its captures at the end of
// the statement; these keep the callable alive inside the task instead.
template <class Fn>
Task<void> call_keeping_alive(Fn fn) {
  co_await fn();
}
template <class Fn>
  requires std::is_invocable_r_v<Task<void>, Fn&>
void spawn(Executor executor, Fn fn, std::string_view name) {
  spawn(std::move(executor), call_keeping_alive(std::move(fn)), name);
}
template <class Fn>
  requires std::is_invocable_r_v<Task<void>, Fn&>
[[nodiscard]] DropGuard spawn_guarded(Executor executor, Fn fn, std::string_view name) {
  return spawn_guarded(std::move(executor), call_keeping_alive(std::move(fn)), name);
}

// True when `error` only says that a task was cancelled.
bool is_cancellation(const std::exception_ptr& error);

}  // namespace runtime
