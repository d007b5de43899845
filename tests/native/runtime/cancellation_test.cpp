/*
 * Checks cancellation at three levels: callbacks on a token, guards that stop a spawned task when
 * they are dropped, and a plain thread polling a token. The task tests run on an io_context driven
 * by the test itself, and flags declared outside the guards' scope record whether a task got past
 * its wait.
 */
#include "runtime/cancellation.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "runtime/channel.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"
#include "test_support.hpp"

namespace runtime {
namespace cancellation_test {

using testing::run_until_idle;

TEST(Cancellation, CallbacksRunOnceAndLateOnesRunAtOnce) {
  CancellationSource source;
  auto token = source.token();
  int calls = 0;
  token.on_cancel([&] { ++calls; });
  // Adding 100 makes a removed callback that still ran stand out: calls would be 101 instead of 1.
  const auto removed = token.on_cancel([&] { calls += 100; });
  token.remove_callback(removed);
  EXPECT_FALSE(token.is_cancelled());
  source.cancel();
  // The second cancel() must not run the callback again.
  source.cancel();
  EXPECT_TRUE(token.is_cancelled());
  EXPECT_EQ(calls, 1);
  token.on_cancel([&] { ++calls; });
  EXPECT_EQ(calls, 2);
  // A default-made token belongs to no source and reads as not cancelled.
  EXPECT_FALSE(CancellationToken().is_cancelled());
}

TEST(Cancellation, DroppingTheGuardStopsATaskWaitingOnAChannelOrATimer) {
  boost::asio::io_context io;
  Channel<int> never(0);
  bool channel_task_went_on = false;
  bool timer_task_went_on = false;
  {
    auto on_channel = spawn_guarded(io.get_executor(),
                                    [&]() -> Task<void> {
                                      co_await never.receive();
                                      channel_task_went_on = true;
                                    },
                                    "channel");
    auto on_timer = spawn_guarded(io.get_executor(),
                                  [&]() -> Task<void> {
                                    co_await sleep_for(std::chrono::hours(1));
                                    timer_task_went_on = true;
                                  },
                                  "timer");
    // Brings both tasks to their waits before the guards are dropped at the end of the block.
    run_until_idle(io);
  }
  // With both tasks stopped nothing is left to run: run() returns at once.
  io.restart();
  // A timer left pending would hold this call for up to an hour.
  io.run();
  EXPECT_FALSE(channel_task_went_on);
  EXPECT_FALSE(timer_task_went_on);
}

TEST(Cancellation, ADisarmedGuardLetsTheTaskFinish) {
  boost::asio::io_context io;
  Channel<int> values(1);
  std::optional<int> got;
  {
    auto guard = spawn_guarded(io.get_executor(), [&]() -> Task<void> { got = co_await values.receive(); }, "t");
    // Without this, leaving the block would cancel the task before it received the 7.
    guard.disarm();
  }
  int value = 7;
  values.try_send(value);
  io.run();
  EXPECT_EQ(got, 7);
}

TEST(Cancellation, BlockingWorkSeesTheTokenFromAnotherThread) {
  CancellationSource source;
  std::atomic<long> rounds{0};
  std::thread worker([token = source.token(), &rounds] {
    while (!token.is_cancelled()) rounds++;
  });
  while (rounds.load() == 0) std::this_thread::yield();
  // The worker has gone round at least once by now, so join() returns only because it saw the
  // cancellation.
  source.cancel();
  worker.join();
  EXPECT_GT(rounds.load(), 0);
}

}  // namespace cancellation_test
}  // namespace runtime
