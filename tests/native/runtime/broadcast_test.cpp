/*
 * Runs a broadcast channel on a single-threaded io_context and compares what its receivers got
 * with what was sent. The drain() coroutine takes a receiver and appends each result to a vector
 * owned by the test, so that vector has to outlive the task. Nothing is delivered to a spawned
 * task until run_until_idle() drives the context, which lets a test decide whether a receiver
 * keeps up or falls behind. The last test uses the same scheme for waiting on a cancellation
 * token.
 */
#include "runtime/broadcast.hpp"

#include <string>
#include <variant>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "runtime/spawn.hpp"
#include "runtime/wait_cancelled.hpp"
#include "test_support.hpp"

namespace runtime {
namespace broadcast_test {

using testing::run_until_idle;
using Received = std::variant<int, BroadcastEnd>;

// Collects what one receiver gets until the channel ends for it.
Task<void> drain(BroadcastReceiver<int> receiver, std::vector<Received>& into) {
  for (;;) {
    Received next = co_await receiver.receive();
    // The end marker is stored before the loop stops, so expected vectors list it as their last
    // element.
    into.push_back(next);
    if (std::holds_alternative<BroadcastEnd>(next)) co_return;
  }
}

TEST(Broadcast, EverySubscriberGetsWhatWasSentAfterItSubscribedThenTheEnd) {
  boost::asio::io_context io;
  std::vector<Received> early, late;
  {
    BroadcastSender<int> sender(8);
    auto first = sender.subscribe();
    // send() returns how many receivers the value went to: 1 here, then 2 once the second has
    // subscribed.
    EXPECT_EQ(sender.send(1), 1u);
    auto second = sender.subscribe();
    EXPECT_EQ(sender.send(2), 2u);
    spawn(io.get_executor(), drain(std::move(first), early), "early");
    spawn(io.get_executor(), drain(std::move(second), late), "late");
    run_until_idle(io);
    // Both senders go at the end of this block, and only then can the receivers see Closed.
    BroadcastSender<int> copy = sender;  // the channel lives while any sender does
    (void)copy;
  }
  run_until_idle(io);
  EXPECT_EQ(early, (std::vector<Received>{1, 2, BroadcastEnd::Closed}));
  EXPECT_EQ(late, (std::vector<Received>{2, BroadcastEnd::Closed}));
}

TEST(Broadcast, SendingWithoutSubscribersIsNotAnError) {
  BroadcastSender<std::string> sender(1);
  EXPECT_EQ(sender.send("nobody"), 0u);
  EXPECT_EQ(sender.subscriber_count(), 0u);
}

TEST(Broadcast, AReceiverThatFallsBehindLagsWithoutHoldingUpTheOthers) {
  boost::asio::io_context io;
  BroadcastSender<int> sender(2);
  auto slow = sender.subscribe();
  auto fast = sender.subscribe();
  std::vector<Received> fast_got;
  spawn(io.get_executor(), drain(std::move(fast), fast_got), "fast");
  for (int i = 0; i < 5; ++i) {
    sender.send(i);
    run_until_idle(io);  // the fast receiver keeps up
  }
  // With a capacity of 2, the unread values 0, 1 and 2 are already one too many for the slow
  // receiver.
  EXPECT_TRUE(slow.lagged());
  EXPECT_EQ(fast_got, (std::vector<Received>{0, 1, 2, 3, 4}));
  std::vector<Received> slow_got;
  spawn(io.get_executor(), drain(std::move(slow), slow_got), "slow");
  run_until_idle(io);
  // A lagged receiver gets the marker alone; the values that had been waiting for it are not
  // delivered first.
  EXPECT_EQ(slow_got, (std::vector<Received>{BroadcastEnd::Lagged}));
  EXPECT_EQ(sender.send(5), 1u);  // only the fast one still takes values
}

TEST(Broadcast, AWaitingReceiverLearnsAtOnceThatItLagged) {
  boost::asio::io_context io;
  BroadcastSender<int> sender(1);
  auto receiver = sender.subscribe();
  std::vector<Received> got;
  // The receiver takes one value and then stalls on other work.
  spawn(
      io.get_executor(),
      [&]() -> Task<void> {
        // Takes a single value and ends, which leaves the receiver free to be moved into drain()
        // later.
        got.push_back(co_await receiver.receive());
      },
      "one");
  sender.send(1);
  run_until_idle(io);
  sender.send(2);
  sender.send(3);  // more than the capacity of 1 waits now
  spawn(io.get_executor(), drain(std::move(receiver), got), "rest");
  run_until_idle(io);
  EXPECT_EQ(got, (std::vector<Received>{1, BroadcastEnd::Lagged}));
}

TEST(WaitCancelled, CompletesWhenTheTokenIsCancelledAndAtOnceWhenItWas) {
  boost::asio::io_context io;
  CancellationSource source;
  int woke = 0;
  spawn(io.get_executor(), wait_cancelled(source.token()), "waiting");
  spawn(
      io.get_executor(),
      [&]() -> Task<void> {
        co_await wait_cancelled(source.token());
        ++woke;
      },
      "counting");
  run_until_idle(io);
  EXPECT_EQ(woke, 0);
  // The waiting tasks resume only when the context runs again, hence the run before each check.
  source.cancel();
  run_until_idle(io);
  EXPECT_EQ(woke, 1);
  spawn(
      io.get_executor(),
      [&]() -> Task<void> {
        co_await wait_cancelled(source.token());
        ++woke;
      },
      "late");
  run_until_idle(io);
  EXPECT_EQ(woke, 2);
}

}  // namespace broadcast_test
}  // namespace runtime
