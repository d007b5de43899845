/*
 * Checks that blocking work started from a coroutine runs on a separate pool and that its result,
 * exception or timeout comes back to the awaiting task. Each test builds its own Runtime and
 * spawns a task on its executor. All but the shutdown test then pass the outcome through a
 * std::promise, and the test thread waits on the future. Thread counts matter where pieces of work
 * wait for each other.
 */
#include "runtime/runtime.hpp"

#include <functional>
#include <future>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/blocking.hpp"
#include "runtime/channel.hpp"
#include "runtime/spawn.hpp"

namespace runtime {
namespace runtime_test {

TEST(Runtime, BlockingWorkRunsOffTheSchedulerAndResultsComeBack) {
  Runtime rt(RuntimeOptions{.scheduler_threads = 2, .blocking_threads = 2});
  std::promise<std::pair<int, bool>> done;
  spawn(rt.executor(),
        [&]() -> Task<void> {
          // Taken on the scheduler thread before the await and captured by value, so the work can
          // compare it with the thread it runs on.
          const auto caller = std::this_thread::get_id();
          auto [value, other_thread] = co_await run_blocking(rt.blocking_executor(), [caller] {
            return std::pair{42, std::this_thread::get_id() != caller};
          });
          done.set_value({value, other_thread});
        },
        "blocking");
  auto [value, other_thread] = done.get_future().get();
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(other_thread);
}

TEST(Runtime, AnExceptionFromBlockingWorkReachesTheCaller) {
  Runtime rt(RuntimeOptions{.scheduler_threads = 1, .blocking_threads = 1});
  std::promise<std::string> done;
  spawn(rt.executor(),
        [&]() -> Task<void> {
          try {
            // The explicit int gives the work a result type, since its body only throws. The
            // exception is raised on the blocking thread and must surface at this co_await.
            co_await run_blocking(rt.blocking_executor(), []() -> int { throw std::runtime_error("disk gone"); });
            done.set_value("no error");
          } catch (const std::exception& e) {
            done.set_value(e.what());
          }
        },
        "throws");
  EXPECT_EQ(done.get_future().get(), "disk gone");
}

// Each piece waits until the other has started, so they can only finish
// when the pool runs them at the same time. The caller's locals they write
// must outlive both, also when one of them throws.
TEST(Runtime, TwoPiecesOfBlockingWorkRunTogetherAndTheCallerWaitsForBoth) {
  // Two blocking threads are required: with one, the first piece would wait at the latch forever
  // and the second would never start.
  Runtime rt(RuntimeOptions{.scheduler_threads = 1, .blocking_threads = 2});
  struct Outcome {
    int first = 0;
    int second = 0;
    std::string error;
  };
  for (const bool first_throws : {false, true}) {
    SCOPED_TRACE(first_throws ? "the first throws" : "both succeed");
    std::promise<Outcome> done;
    spawn(rt.executor(),
          [&]() -> Task<void> {
            Outcome outcome;
            std::latch both_started(2);
            std::function<void()> first = [&] {
              both_started.arrive_and_wait();
              // Thrown only after both pieces have passed the latch, so the second is certainly
              // running when the first fails.
              if (first_throws) throw std::runtime_error("disk gone");
              outcome.first = 1;
            };
            std::function<void()> second = [&] {
              both_started.arrive_and_wait();
              // Keeps the second piece busy well after the first has thrown. A caller that resumed
              // too early would report second as 0 instead of 2.
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
              outcome.second = 2;
            };
            try {
              // Both pieces write to outcome and use the latch, which live in this coroutine's
              // frame, so the await may not end before both have returned.
              co_await run_blocking_together(rt.blocking_executor(), std::move(first), std::move(second));
            } catch (const std::exception& e) {
              outcome.error = e.what();
            }
            done.set_value(outcome);
          },
          "together");
    const Outcome outcome = done.get_future().get();
    EXPECT_EQ(outcome.first, first_throws ? 0 : 1);
    EXPECT_EQ(outcome.second, 2);
    EXPECT_EQ(outcome.error, first_throws ? "disk gone" : "");
  }
}

TEST(Runtime, BlockingWorkWithATimeLimitAnswersInTimeOrLetsTheCallerGoOn) {
  Runtime rt(RuntimeOptions{.scheduler_threads = 2, .blocking_threads = 2});
  std::promise<void> release;
  // A shared future can be copied into the work, which then keeps the state alive by itself even
  // when it outlasts the caller's interest.
  auto stuck = release.get_future().share();
  std::promise<std::pair<std::optional<int>, std::optional<int>>> done;
  spawn(rt.executor(),
        [&]() -> Task<void> {
          auto quick = co_await run_blocking_within(rt.blocking_executor(), std::chrono::seconds(30), [] { return 7; });
          // Stands for a read from a disk that no longer answers.
          auto read_stuck_disk = [stuck] {
            stuck.wait();
            return 8;
          };
          // The work cannot finish until release is set, which happens after both answers are in,
          // so only the 50 ms limit can end this await.
          auto blocked = co_await run_blocking_within(rt.blocking_executor(), std::chrono::milliseconds(50),
                                                      std::move(read_stuck_disk));
          done.set_value({quick, blocked});
        },
        "limited");
  auto [quick, blocked] = done.get_future().get();
  EXPECT_EQ(quick, 7);
  // An empty optional stands for a passed time limit; work that finished in time gives its value,
  // as with the 7.
  EXPECT_EQ(blocked, std::nullopt);
  release.set_value();  // the stuck work ends and its late answer is dropped
}

TEST(Runtime, AnExceptionFromTimeLimitedWorkReachesTheCaller) {
  Runtime rt(RuntimeOptions{.scheduler_threads = 1, .blocking_threads = 1});
  std::promise<std::string> done;
  spawn(rt.executor(),
        [&]() -> Task<void> {
          try {
            // The 30 second limit is far off, so the exception ends the wait and not the timeout,
            // which would lead to "no error".
            co_await run_blocking_within(rt.blocking_executor(), std::chrono::seconds(30),
                                         []() -> int { throw std::runtime_error("disk gone"); });
            done.set_value("no error");
          } catch (const std::exception& e) {
            done.set_value(e.what());
          }
        },
        "throws");
  EXPECT_EQ(done.get_future().get(), "disk gone");
}

TEST(Runtime, ShutdownWithPendingTasksReturns) {
  Runtime rt(RuntimeOptions{.scheduler_threads = 2, .blocking_threads = 1});
  Channel<int> never(0);
  // The task holds its own copy of the channel, and as nothing is ever sent, it is still suspended
  // when shutdown() is called.
  spawn(rt.executor(), [never]() mutable -> Task<void> { co_await never.receive(); }, "pending");
  rt.shutdown();
  // Getting here is the check: a shutdown that waited for the pending task would hang.
  SUCCEED();
}

}  // namespace runtime_test
}  // namespace runtime
