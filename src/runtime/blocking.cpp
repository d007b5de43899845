/*
 * Posts both pieces to the pool and suspends the caller on a one-slot channel until the last piece
 * to end signals it; errors are kept per piece and rethrown only then.
 */
#include "runtime/blocking.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

namespace runtime {

Task<void> run_blocking_together(Executor pool, std::function<void()> first, std::function<void()> second) {
  struct Joint {
    Channel<Unit> ended{1};
    std::atomic<int> running{2};
    std::array<std::exception_ptr, 2> errors;
  };
  auto joint = std::make_shared<Joint>();
  std::array<std::function<void()>, 2> pieces{std::move(first), std::move(second)};
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    asio::post(pool, [joint, index, work = std::move(pieces[index])] {
      try {
        work();
      } catch (...) {
        joint->errors[index] = std::current_exception();
      }
      // fetch_sub returns the count before subtracting: the first piece to end sees 2, the last
      // sees 1 and signals.
      if (joint->running.fetch_sub(1) == 1) {
        Unit ended;
        (void)joint->ended.try_send(ended);  // the only value: there is always room
      }
    });
  }
  co_await joint->ended.receive();
  for (const auto& error : joint->errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace runtime
