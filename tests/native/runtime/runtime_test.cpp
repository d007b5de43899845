#include "runtime/runtime.hpp"

#include <future>
#include <stdexcept>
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
            co_await run_blocking(rt.blocking_executor(), []() -> int { throw std::runtime_error("disk gone"); });
            done.set_value("no error");
          } catch (const std::exception& e) {
            done.set_value(e.what());
          }
        },
        "throws");
  EXPECT_EQ(done.get_future().get(), "disk gone");
}

TEST(Runtime, BlockingWorkWithATimeLimitAnswersInTimeOrLetsTheCallerGoOn) {
  Runtime rt(RuntimeOptions{.scheduler_threads = 2, .blocking_threads = 2});
  std::promise<void> release;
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
          auto blocked = co_await run_blocking_within(rt.blocking_executor(), std::chrono::milliseconds(50),
                                                      std::move(read_stuck_disk));
          done.set_value({quick, blocked});
        },
        "limited");
  auto [quick, blocked] = done.get_future().get();
  EXPECT_EQ(quick, 7);
  EXPECT_EQ(blocked, std::nullopt);
  release.set_value();  // the stuck work ends and its late answer is dropped
}

TEST(Runtime, AnExceptionFromTimeLimitedWorkReachesTheCaller) {
  Runtime rt(RuntimeOptions{.scheduler_threads = 1, .blocking_threads = 1});
  std::promise<std::string> done;
  spawn(rt.executor(),
        [&]() -> Task<void> {
          try {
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
  spawn(rt.executor(), [never]() mutable -> Task<void> { co_await never.receive(); }, "pending");
  rt.shutdown();
  SUCCEED();
}

}  // namespace runtime_test
}  // namespace runtime
