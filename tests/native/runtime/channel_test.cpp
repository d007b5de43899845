/*
 * Checks a channel between coroutines: its order, how it ends, and what its non-waiting calls
 * report. Most tests run sender and receiver on one io_context and stop between steps with
 * run_until_idle(), so that they can look at a task while it is suspended. The last one runs
 * producers and consumers on a thread pool and checks the sum of everything received.
 */
#include "runtime/channel.hpp"

#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "runtime/spawn.hpp"
#include "test_support.hpp"

namespace runtime {
namespace channel_test {

using testing::run_until_idle;

TEST(Channel, CloseLetsReceiversDrainThenEnds) {
  boost::asio::io_context io;
  // Room for 4 takes all three values without a receiver, so close() can come while values are
  // still buffered.
  Channel<int> channel(4);
  std::vector<int> received;
  bool ended = false;
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          for (int i = 0; i < 3; ++i) co_await channel.send(i);
          channel.close();
          const bool sent_after_close = co_await channel.send(99);
          EXPECT_FALSE(sent_after_close);
        },
        "sender");
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          for (;;) {
            // An empty result means closed and drained; values buffered before close() still
            // arrive first.
            auto value = co_await channel.receive();
            if (!value) break;
            received.push_back(*value);
          }
          ended = true;
        },
        "receiver");
  io.run();
  EXPECT_EQ(received, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(ended);
}

TEST(Channel, CloseAndDrainReturnsBufferedAndWaitingValuesAndFailsTheirSenders) {
  boost::asio::io_context io;
  Channel<std::string> channel(1);
  std::vector<bool> send_results;
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          send_results.push_back(co_await channel.send("buffered"));
          send_results.push_back(co_await channel.send("waiting"));
        },
        "sender");
  run_until_idle(io);
  // The first send fits the single place and has returned true; the second is suspended and has
  // reported nothing.
  ASSERT_EQ(send_results, (std::vector<bool>{true}));
  auto drained = channel.close_and_drain();
  // The suspended send needs this run to resume and push its false, although its value was already
  // handed back in drained.
  run_until_idle(io);
  EXPECT_EQ(drained, (std::vector<std::string>{"buffered", "waiting"}));
  EXPECT_EQ(send_results, (std::vector<bool>{true, false}));
}

TEST(Channel, RendezvousHandsEachValueToAReceiver) {
  boost::asio::io_context io;
  Channel<int> channel(0);
  int sent = 0;
  Unit none{};
  (void)none;
  int value = 5;
  EXPECT_EQ(channel.try_send(value), TrySend::Full);  // no receiver yet
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          co_await channel.send(1);
          ++sent;
        },
        "sender");
  run_until_idle(io);
  // With capacity 0 the send stays suspended until a receiver takes the value.
  EXPECT_EQ(sent, 0);
  std::optional<int> got;
  spawn(io.get_executor(), [&]() -> Task<void> { got = co_await channel.receive(); }, "receiver");
  run_until_idle(io);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(sent, 1);
}

TEST(Channel, TryHandOverAndTryReceiveTakeOnlyWhatIsReadyNow) {
  boost::asio::io_context io;
  Channel<std::string> channel(1);
  std::string value = "kept";
  EXPECT_EQ(channel.try_hand_over(value), TrySend::Full);  // nobody waits; room does not count
  // A refused value stays in the caller's string, so it can be offered again.
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(channel.try_receive(), std::nullopt);

  std::string buffered = "buffered";
  ASSERT_EQ(channel.try_send(buffered), TrySend::Sent);
  bool waiting_sender_done = false;
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          waiting_sender_done = co_await channel.send("waiting");
        },
        "sender");
  run_until_idle(io);
  ASSERT_FALSE(waiting_sender_done);
  // The buffered value comes first, and the room it frees goes to the waiting sender.
  EXPECT_EQ(channel.try_receive(), "buffered");
  run_until_idle(io);
  EXPECT_TRUE(waiting_sender_done);
  EXPECT_EQ(channel.try_receive(), "waiting");
  EXPECT_EQ(channel.try_receive(), std::nullopt);

  std::optional<std::string> received;
  spawn(io.get_executor(), [&]() -> Task<void> { received = co_await channel.receive(); }, "receiver");
  run_until_idle(io);
  std::string handed = "handed";
  // This succeeds where the first attempt was Full because a receiver is now suspended in
  // receive().
  EXPECT_EQ(channel.try_hand_over(handed), TrySend::Sent);
  run_until_idle(io);
  EXPECT_EQ(received, "handed");

  channel.close();
  std::string late = "late";
  EXPECT_EQ(channel.try_hand_over(late), TrySend::Closed);
  EXPECT_EQ(late, "late");
}

TEST(Channel, ManyProducersAndConsumersOnThreadsLoseAndDuplicateNothing) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 500;
  boost::asio::thread_pool pool(4);
  Channel<int> channel(8);
  // One place per consumer, so reporting a sum never has to wait for the summing task.
  Channel<long> totals(kProducers);
  for (int p = 0; p < kProducers; ++p) {
    // The channel and the base are passed as parameters, not captured: parameters are kept in the
    // coroutine frame, while captures would die with the temporary lambda. Producer 3 has base
    // 1500 and sends 1500 to 1999.
    spawn(pool.get_executor(),
          [](Channel<int> out, int base) -> Task<void> {
            for (int i = 0; i < kPerProducer; ++i) co_await out.send(base + i);
          }(channel, p * kPerProducer),
          "producer");
    spawn(pool.get_executor(),
          [](Channel<int> in, Channel<long> total) -> Task<void> {
            long sum = 0;
            // Four consumers take 500 values each, exactly the 2000 sent. The channel is never
            // closed, so the result can be dereferenced without a check.
            for (int i = 0; i < kPerProducer; ++i) sum += *co_await in.receive();
            co_await total.send(sum);
          }(channel, totals),
          "consumer");
  }
  long grand = 0;
  spawn(pool.get_executor(),
        [&]() -> Task<void> {
          for (int i = 0; i < kProducers; ++i) grand += *co_await totals.receive();
        },
        "sum");
  // Waits for the pool's work to end, after which grand can be read from this thread.
  pool.join();
  const long n = long{kProducers} * kPerProducer;
  // The values 0 to 1999 received once each add up to 2000 * 1999 / 2 = 1999000.
  EXPECT_EQ(grand, n * (n - 1) / 2);
}

}  // namespace channel_test
}  // namespace runtime
