#pragma once
// Awaiting an answer that arrives through a callback (desktop windows,
// dialogs, the URL opener) without blocking a thread: the task is suspended
// and resumes on its own executor when the callback runs, whichever thread
// that is on. Only the first call of the callback counts.
#include <atomic>
#include <memory>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace app {

// `start` receives the callback to call once with the answer.
//
// Not a coroutine itself: the resuming executor is the one associated with
// the awaiting task's handler. (Taking it with `co_await this_coro::executor`
// inside a coroutine here left a strand's executor released too early under
// Boost 1.81: a use-after-free once the task ran on a strand, as actors do.)
template <class T, class Start>
boost::asio::awaitable<T> await_callback(Start start) {
  return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, void(T)>(
      [](auto handler, Start begin) {
        using Handler = decltype(handler);
        struct Pending {
          explicit Pending(Handler h) : handler(std::move(h)) {}
          Handler handler;
          std::atomic<bool> answered{false};
        };
        auto executor = boost::asio::get_associated_executor(handler);
        auto pending = std::make_shared<Pending>(std::move(handler));
        begin([pending, executor](T value) {
          if (pending->answered.exchange(true)) return;
          boost::asio::post(executor,
                            [pending, value = std::move(value)]() mutable { std::move(pending->handler)(std::move(value)); });
        });
      },
      boost::asio::use_awaitable, std::move(start));
}

}  // namespace app
