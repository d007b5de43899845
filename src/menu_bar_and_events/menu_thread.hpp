#pragma once
// Running menu work from a task: the whole refresh or build runs on the
// menus' thread in one go (so no other change interleaves with it) while
// the task waits without blocking its thread.
#include <optional>
#include <type_traits>

#include "app/await_callback.hpp"
#include "app/menu_layer.hpp"

namespace menus {

// `work` runs on the menus' thread; its result comes back to the task.
template <class Work>
boost::asio::awaitable<std::invoke_result_t<Work&>> on_menu_thread(app::MenuLayer& layer, Work work) {
  using Result = std::invoke_result_t<Work&>;
  if constexpr (std::is_void_v<Result>) {
    co_await app::await_callback<bool>([&layer, &work](auto done) {
      layer.run([&work, done = std::move(done)]() mutable {
        work();
        done(true);
      });
    });
  } else {
    // Wrapped: the answer travels in an optional, which needs no default.
    auto answer = co_await app::await_callback<std::optional<Result>>([&layer, &work](auto done) {
      layer.run([&work, done = std::move(done)]() mutable { done(std::optional<Result>(work())); });
    });
    co_return std::move(*answer);
  }
}

}  // namespace menus
