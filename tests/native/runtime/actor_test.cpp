/*
 * Exercises actors through their references: telling, asking, handing a turn over to the asker,
 * stopping, failing, timing out and cancelling. Apart from the first test, which uses a thread
 * pool, the tests run an `io_context` by hand, so that what has and has not happened at a given
 * point can be checked. They copy an actor's shared state and gate before moving it into
 * `spawn_actor`, since the object is out of reach afterwards. A `Block` message holds a recorder
 * in the middle of a turn until its gate is opened, which makes full mailboxes, queued asks and
 * late stops repeatable.
 */
#include "runtime/actor.hpp"

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "runtime/spawn.hpp"
#include "test_support.hpp"

namespace runtime {
namespace actor_test {

using testing::run_until_idle;

// `sequence` counts from 0 for each sender, so a lost, repeated or swapped message shows up as a
// number other than the expected one.
struct Record {
  int sender;
  int sequence;
};
struct Block {};  // holds the actor until the gate opens
struct GetLog {};
struct Fail {};
// g++ 12 destroys a brace-initialised aggregate temporary with non-trivial
// members twice when it sits in the same statement as a co_await, so every
// such message is built in a named variable first.
struct Echo {
  std::string text;
};

// Records what it handles and checks that no two handlers ever overlap.
struct Recorder {
  // Lives behind a shared pointer so that a test can still read the counters once the recorder has
  // moved into its actor, and even after that actor is gone. The members are atomic because the
  // pool test runs on four threads.
  struct Shared {
    std::atomic<bool> in_handler{false};
    std::atomic<int> overlaps{0};
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
  };

  std::shared_ptr<Shared> shared;
  // Copies of a channel reach the same channel: tests keep a copy and send through it to release
  // the handler waiting on this one.
  Channel<Unit> gate{0};
  // Has no lock of its own; it relies on the actor running one handler at a time. Tests get at it
  // with `GetLog`, which takes its turn like any other message.
  std::vector<Record> log;

  void on_start() { shared->started++; }
  void on_stop() { shared->stopped++; }

  void enter() {
    // `exchange` returns the previous value, so true means that another handler is between its
    // `enter` and `leave`. A separate read and write could let two threads both see false.
    if (shared->in_handler.exchange(true)) shared->overlaps++;
  }
  void leave() { shared->in_handler = false; }

  void handle(Record record) {
    enter();
    log.push_back(record);
    leave();
  }
  // `in_handler` stays true across the wait, so a `Record` handled while this turn is suspended
  // would count as an overlap.
  Task<void> handle(Block) {
    enter();
    co_await gate.receive();
    leave();
  }
  // Returns a copy, so the asker's log does not change with records handled later.
  std::vector<Record> handle(GetLog) { return log; }
  void handle(Fail) { throw std::runtime_error("handler bug"); }
  // The message is taken by value and so lives in the coroutine frame, whatever happens to the
  // sender's variable.
  Task<std::string> handle(Echo echo) { co_return "echo " + echo.text; }
};

// `shared` starts out null and the start hook dereferences it, so a recorder has to be built here
// before it is spawned.
Recorder make_recorder() {
  Recorder recorder;
  recorder.shared = std::make_shared<Recorder::Shared>();
  return recorder;
}

// A recorder actor of `io` that already waits for mail, and its gate.
std::pair<ActorRef<Recorder>, Channel<Unit>> idle_recorder(boost::asio::io_context& io) {
  auto recorder = make_recorder();
  // Copied before the recorder is moved away on the next line.
  auto gate = recorder.gate;
  auto ref = spawn_actor(io.get_executor(), std::move(recorder));
  // Lets the new actor run up to its wait for mail; the tests that use this helper need it to be
  // idle at their first ask.
  run_until_idle(io);
  return {std::move(ref), std::move(gate)};
}

// Six senders write 300 records each from a pool of four threads, once by telling and once by
// asking. The log must then hold 1800 records, in order for each sender, though senders may
// interleave freely.
TEST(Actor, HandlesEachSendersMessagesInOrderOneAtATime) {
  // Told, and asked with the hand-over that runs an idle actor on the
  // asker's thread: either way one handler at a time, in each sender's order.
  for (const bool hand_over : {false, true}) {
    SCOPED_TRACE(hand_over ? "asked, handing over" : "told");
    constexpr int kSenders = 6;
    constexpr int kMessages = 300;
    boost::asio::thread_pool pool(4);
    auto recorder = make_recorder();
    auto shared = recorder.shared;
    auto ref = spawn_actor(pool.get_executor(), std::move(recorder));

    // Has room for one note from each sender, so a sender can finish even if the reader is not
    // receiving yet.
    Channel<Unit> finished(kSenders);
    for (int sender = 0; sender < kSenders; ++sender) {
      // The lambda takes parameters instead of captures: they are copied into the coroutine frame,
      // while captures would stay in the temporary closure, which is destroyed as soon as this
      // statement ends.
      spawn(pool.get_executor(),
            [](ActorRef<Recorder> actor, int id, Channel<Unit> done, bool handing_over) -> Task<void> {
              for (int i = 0; i < kMessages; ++i) {
                if (handing_over) {
                  auto answered = co_await actor.ask(Record{id, i}, Completion::HandOver);
                  EXPECT_TRUE(answered.has_value());
                } else {
                  auto sent = co_await actor.tell(Record{id, i});
                  EXPECT_TRUE(sent.has_value());
                }
              }
              co_await done.send(Unit{});
            }(ref, sender, finished, hand_over),
            "sender");
    }
    std::optional<std::vector<Record>> log;
    // Once every sender is done, one ask sees all their messages before it.
    spawn(pool.get_executor(),
          [&]() -> Task<void> {
            for (int i = 0; i < kSenders; ++i) co_await finished.receive();
            auto answer = co_await ref.ask(GetLog{});
            log = std::move(answer.value());
            ref.stop();  // an idle actor keeps its pool busy waiting for mail
          },
          "reader");
    // Waits until the pool has no work left. After it the plain `log` can be read without a lock,
    // and no coroutine still refers to the locals of this round.
    pool.join();

    ASSERT_TRUE(log.has_value());
    ASSERT_EQ(log->size(), size_t{kSenders * kMessages});
    // A sender not seen before gets 0 from `operator[]`, which is the first expected sequence.
    std::map<int, int> next;
    for (const auto& record : *log) {
      EXPECT_EQ(record.sequence, next[record.sender]) << "sender " << record.sender;
      // Continues from the number that was found, so a gap is reported once: for 0, 1, 3, 4 just
      // the 3 fails, and 4 matches again.
      next[record.sender] = record.sequence + 1;
    }
    EXPECT_EQ(shared->overlaps.load(), 0);
    EXPECT_EQ(shared->started.load(), 1);
  }
}

// Notes each message it handles.
struct Noter {
  // One trace is shared by the test and both actors, so its order shows how their turns
  // interleave.
  std::shared_ptr<std::vector<std::string>> trace;
  void handle(Echo note) { trace->push_back(note.text); }
};

// Notes each message it handles, then asks the next actor, handing over
// (with ask and `Completion::HandOver`, or with ask_if_idle).
struct Relay {
  std::shared_ptr<std::vector<std::string>> trace;
  // Holding a reference also keeps the inner actor alive, as an actor stops with its last
  // reference.
  ActorRef<Noter> next;
  bool if_idle = false;

  Task<void> handle(Echo note) {
    trace->push_back(note.text);
    Echo inner{"inner actor"};
    if (if_idle) {
      // The message is passed as a named variable because a refused one stays with the caller.
      auto asked = next.ask_if_idle(inner);
      EXPECT_TRUE(asked.has_value());
      if (!asked) co_return;
      EXPECT_FALSE(asked->ready().has_value());  // its turn waits behind this one
      auto answered = co_await asked->wait();
      EXPECT_TRUE(answered.has_value());
    } else {
      auto answered = co_await next.ask(std::move(inner), Completion::HandOver);
      EXPECT_TRUE(answered.has_value());
    }
  }
};

// The trace shows who ran when. The outer actor's turn comes before work that was already queued,
// but the inner one, asked from within that turn, has to go through the queue. This keeps
// hand-overs from nesting.
TEST(Actor, AnIdleActorAskedHandingOverRunsAtOnceButNeverInsideAnotherHandOver) {
  for (const bool if_idle : {false, true}) {
    SCOPED_TRACE(if_idle ? "ask_if_idle" : "ask, handing over");
    boost::asio::io_context io;
    auto trace = std::make_shared<std::vector<std::string>>();
    auto inner = spawn_actor(io.get_executor(), Noter{trace});
    auto outer = spawn_actor(io.get_executor(), Relay{trace, inner, if_idle});
    run_until_idle(io);  // both wait for mail

    spawn(io.get_executor(),
          [&]() -> Task<void> {
            // A marker at the back of the context's queue: what is traced before it ran without
            // the asker first giving up its turn.
            boost::asio::post(io, [&] { trace->push_back("queued before"); });
            Echo note{"outer actor"};
            auto answered = co_await outer.ask(std::move(note), Completion::HandOver);
            EXPECT_TRUE(answered.has_value());
          },
          "asker");
    run_until_idle(io);

    // The outer actor ran on the asker's turn, ahead of what was queued; its
    // own ask of the inner actor waited its turn behind that.
    EXPECT_EQ(*trace, (std::vector<std::string>{"outer actor", "queued before", "inner actor"}));
    outer.stop();
    inner.stop();
    run_until_idle(io);
  }
}

// Covers the three outcomes of `ask_if_idle`: an answer that is there at once, a turn that was
// taken but is still waiting, and a refusal because the actor is busy or stopped.
TEST(Actor, AskIfIdleAnswersAtOnceFromAnIdleActorAndLeavesTheMessageWithTheCallerOtherwise) {
  boost::asio::io_context io;
  auto [ref, gate] = idle_recorder(io);

  std::vector<std::string> trace;
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          boost::asio::post(io, [&] { trace.push_back("queued before"); });
          Echo idle{"idle"};
          auto asked = ref.ask_if_idle(idle);
          EXPECT_TRUE(asked.has_value());
          if (!asked) co_return;
          // `ready` looks without waiting: it is empty while the turn is unfinished, and otherwise
          // holds a result whose value is the answer.
          auto answer = asked->ready();
          EXPECT_TRUE(answer.has_value());
          if (!answer) co_return;
          trace.push_back(answer->value());
          // A turn that waits is taken too; its answer comes later, and the
          // actor refuses meanwhile.
          Block block;
          auto blocked = ref.ask_if_idle(block);
          EXPECT_TRUE(blocked.has_value());
          if (!blocked) co_return;
          EXPECT_FALSE(blocked->ready().has_value());
          Echo busy{"busy"};
          EXPECT_FALSE(ref.ask_if_idle(busy).has_value());
          // Reading `busy.text` after the refusal shows that the message was not moved from.
          trace.push_back("refused " + busy.text);
          auto unblocked = co_await blocked->wait();
          trace.push_back(unblocked.has_value() ? "unblocked" : "no answer");
        },
        "asker");
  run_until_idle(io);
  // Both turns ran within the asks themselves, ahead of what was queued
  // before them.
  EXPECT_EQ(trace, (std::vector<std::string>{"echo idle", "refused busy", "queued before"}));
  Unit open{};
  // Releases the `Block` turn; the asker is resumed by the run below, not within this call.
  gate.try_send(open);
  run_until_idle(io);
  EXPECT_EQ(trace.back(), "unblocked");

  ref.stop();
  Echo late{"late"};
  EXPECT_FALSE(ref.ask_if_idle(late).has_value());
  // A stopped actor refuses in the same way as a busy one and leaves the text untouched.
  EXPECT_EQ(late.text, "late");
  run_until_idle(io);
}

TEST(Actor, AnIdleActorOfAnotherContextIsHandedOverOnTheAskersThreadAndABusyOneWaitsForItsOwn) {
  // The actor lives in one context, the asker in another; only the asker's
  // context runs while it asks.
  boost::asio::io_context actors;
  boost::asio::io_context askers;
  auto [ref, gate] = idle_recorder(actors);

  std::vector<std::string> trace;
  // Declared outside the asker's coroutine, so the pending answer outlives it and can be looked at
  // later.
  std::optional<Answer<Unit>> blocked;
  spawn(askers.get_executor(),
        [&]() -> Task<void> {
          Echo idle{"idle"};
          auto asked = ref.ask_if_idle(idle);
          EXPECT_TRUE(asked.has_value());
          if (!asked) co_return;
          auto answer = asked->ready();
          trace.push_back(answer ? answer->value() : "not run here");
          // A turn that waits goes on in the actor's own context.
          Block block;
          blocked = ref.ask_if_idle(block);
          EXPECT_TRUE(blocked.has_value());
        },
        "asker");
  // Since `actors` does not run here, "echo idle" can be in the trace only if the handler ran on
  // the asker's turn.
  run_until_idle(askers);
  EXPECT_EQ(trace, (std::vector<std::string>{"echo idle"}));
  ASSERT_TRUE(blocked.has_value());
  EXPECT_FALSE(blocked->ready().has_value());

  // Asked while its turn waits, the actor queues the message for its own
  // context instead of running it beside the waiting turn.
  spawn(askers.get_executor(),
        [&]() -> Task<void> {
          Echo queued{"queued"};
          auto answered = co_await ref.ask(std::move(queued), Completion::HandOver);
          trace.push_back(answered ? answered.value() : "no answer");
        },
        "second asker");
  run_until_idle(askers);
  // The second asker is still waiting: its message is queued for `actors`, which has not run
  // since.
  EXPECT_EQ(trace.size(), 1u);
  Unit open{};
  gate.try_send(open);
  // The answer needs both contexts: `actors` to end the blocked turn and handle the echo, then
  // `askers` to resume the coroutine that waits for it. The limit of ten rounds makes a lost
  // answer fail the checks below instead of looping forever.
  for (int i = 0; i < 10 && trace.size() < 2; ++i) {
    run_until_idle(actors);
    run_until_idle(askers);
  }
  EXPECT_TRUE(blocked->ready().has_value());
  EXPECT_EQ(trace, (std::vector<std::string>{"echo idle", "echo queued"}));

  ref.stop();
  run_until_idle(actors);
  run_until_idle(askers);
}

// The flood first parks the actor in `Block`, so nothing leaves the mailbox while the records pile
// up.
TEST(Actor, SenderToAFullMailboxWaitsUntilThereIsRoom) {
  boost::asio::io_context io;
  auto recorder = make_recorder();
  auto gate = recorder.gate;
  auto ref = spawn_actor(io.get_executor(), std::move(recorder));

  int sent = 0;
  std::vector<Record> log;
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          co_await ref.tell(Block{});
          for (int i = 0; i < 100; ++i) {
            co_await ref.tell(Record{0, i});
            // Reached after a `tell` has completed, so the count stands still while the sender
            // waits for room.
            ++sent;
          }
          log = (co_await ref.ask(GetLog{})).value();
        },
        "flood");
  run_until_idle(io);

  // The actor holds Block; 64 messages wait in the mailbox; the 65th sender waits.
  EXPECT_EQ(sent, int(kMailboxCapacity));
  auto refused = ref.try_tell(Record{1, 0});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(text(refused.error()), "mailbox full");

  Unit open{};
  // Once `Block` ends, the mailbox drains and the flood can send the other 36 of its 100 records.
  // The refused record of sender 1 must not appear among them.
  ASSERT_EQ(gate.try_send(open), TrySend::Sent);
  run_until_idle(io);

  EXPECT_EQ(sent, 100);
  ASSERT_EQ(log.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(log[i].sequence, i);
}

// Tells two errors apart: a message that was already queued at the stop gets "actor stopped",
// while one sent afterwards gets "actor not running".
TEST(Actor, AskAfterStopAndQueuedAsksGetTheStoppedTexts) {
  boost::asio::io_context io;
  auto recorder = make_recorder();
  auto shared = recorder.shared;
  auto ref = spawn_actor(io.get_executor(), std::move(recorder));

  // The outer optional tells whether the ask has ended at all, the inner result whether it brought
  // an answer or an error.
  std::optional<ActorResult<std::string>> queued;
  std::optional<ActorResult<std::string>> after_stop;
  std::optional<ActorResult<Unit>> tell_after_stop;
  // Spawned before the asker below so that `Block` reaches the mailbox first and holds the actor.
  spawn(io.get_executor(), [&]() -> Task<void> { co_await ref.tell(Block{}); }, "block");
  spawn(
      io.get_executor(),
      [&]() -> Task<void> {
        Echo message{"queued"};
        queued = co_await ref.ask(std::move(message));
      },
      "queued");
  run_until_idle(io);
  ASSERT_FALSE(queued.has_value());  // waits behind Block

  ref.stop();
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          Echo late_message{"late"};
          after_stop = co_await ref.ask(std::move(late_message));
          tell_after_stop = co_await ref.tell(Record{0, 0});
        },
        "late");
  run_until_idle(io);

  ASSERT_TRUE(queued.has_value());
  ASSERT_FALSE(queued->has_value());
  EXPECT_EQ(text(queued->error()), "actor stopped");
  ASSERT_TRUE(after_stop.has_value());
  ASSERT_FALSE(after_stop->has_value());
  EXPECT_EQ(text(after_stop->error()), "actor not running");
  ASSERT_FALSE(tell_after_stop->has_value());
  EXPECT_EQ(text(tell_after_stop->error()), "actor not running");
  EXPECT_FALSE(ref.is_running());
  // The handler that held the actor is still waiting at its gate: on_stop has not run.
  EXPECT_EQ(shared->stopped.load(), 0);
}

// With `Block` at its gate, `stop` alone must not complete `wait_stopped`; the watcher resumes
// only after the gate opens and the handler returns.
TEST(Actor, StopHookRunsAfterTheCurrentMessageEnds) {
  boost::asio::io_context io;
  auto recorder = make_recorder();
  auto shared = recorder.shared;
  auto gate = recorder.gate;
  auto ref = spawn_actor(io.get_executor(), std::move(recorder));
  bool stopped_seen = false;
  spawn(io.get_executor(), [&]() -> Task<void> { co_await ref.tell(Block{}); }, "block");
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          co_await ref.wait_stopped();
          stopped_seen = true;
        },
        "watch");
  run_until_idle(io);
  ref.stop();
  run_until_idle(io);
  EXPECT_FALSE(stopped_seen);

  Unit open{};
  gate.try_send(open);
  run_until_idle(io);
  EXPECT_TRUE(stopped_seen);
  EXPECT_EQ(shared->stopped.load(), 1);
}

TEST(Actor, DroppingTheLastReferenceStopsTheActor) {
  boost::asio::io_context io;
  auto recorder = make_recorder();
  auto shared = recorder.shared;
  {
    // Holds the sole reference to the actor; leaving this scope drops it without any call to
    // `stop`.
    auto ref = spawn_actor(io.get_executor(), std::move(recorder));
    run_until_idle(io);
    EXPECT_EQ(shared->started.load(), 1);
  }
  // The stop hook needs the context to run again, because the actor ends in its own coroutine and
  // not in the reference's destructor.
  run_until_idle(io);
  EXPECT_EQ(shared->stopped.load(), 1);
}

TEST(Actor, AFailingHandlerStopsTheActorAndAnswersItsAsker) {
  boost::asio::io_context io;
  auto ref = spawn_actor(io.get_executor(), make_recorder());
  // A handler that returns void answers with `Unit`, so its asker still gets a result that can
  // carry an error.
  std::optional<ActorResult<Unit>> failed;
  std::optional<ActorResult<std::string>> next;
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          failed = co_await ref.ask(Fail{});
          Echo x_message{"x"};
          // Sent after the failure was reported, so it meets an actor that has already stopped.
          next = co_await ref.ask(std::move(x_message));
        },
        "fail");
  run_until_idle(io);
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(text(failed->error()), "actor stopped");
  EXPECT_EQ(text(next->error()), "actor not running");
}

TEST(Actor, AskWithTimeoutGivesUpAndTheActorGoesOn) {
  boost::asio::io_context io;
  auto recorder = make_recorder();
  auto gate = recorder.gate;
  auto ref = spawn_actor(io.get_executor(), std::move(recorder));
  std::optional<ActorResult<std::string>> timed_out;
  std::optional<ActorResult<std::string>> answered;
  spawn(io.get_executor(),
        [&]() -> Task<void> {
          co_await ref.tell(Block{});
          Echo slow_message{"slow"};
          // `Block` keeps the gate closed until this ask has ended, so 20 milliseconds must run
          // out whatever the speed of the machine.
          timed_out = co_await ref.ask_with_timeout(std::move(slow_message), std::chrono::milliseconds(20));
          Unit open{};
          gate.try_send(open);
          Echo fast_message{"fast"};
          answered = co_await ref.ask_with_timeout(std::move(fast_message), std::chrono::seconds(30));
        },
        "timeout");
  // Shorter than the 30 seconds of the second ask: if the actor were stuck, `answered` would still
  // be empty here and the test would fail.
  io.run_for(std::chrono::seconds(10));
  ASSERT_TRUE(timed_out.has_value());
  EXPECT_EQ(text(timed_out->error()), "timeout");
  ASSERT_TRUE(answered.has_value() && answered->has_value());
  // Also shows that the abandoned "slow" request does not hand its answer to the next asker.
  EXPECT_EQ(answered->value(), "echo fast");
}

// A waiting asker whose task is cancelled stops waiting; the actor is unharmed.
TEST(Actor, CancellingAWaitingAskerLeavesTheActorRunning) {
  boost::asio::io_context io;
  auto recorder = make_recorder();
  auto gate = recorder.gate;
  auto ref = spawn_actor(io.get_executor(), std::move(recorder));
  bool asker_finished = false;
  spawn(io.get_executor(), [&]() -> Task<void> { co_await ref.tell(Block{}); }, "block");
  // The guard owns the asker's task, so the test can cancel it while it waits behind `Block`.
  auto guard = spawn_guarded(io.get_executor(),
                             [&]() -> Task<void> {
                               Echo never_read_message{"never read"};
                               co_await ref.ask(std::move(never_read_message));
                               asker_finished = true;
                             },
                             "asker");
  run_until_idle(io);
  // Has to come before the gate opens, or the ask could be answered and the task would finish
  // normally.
  guard.reset();
  run_until_idle(io);
  EXPECT_FALSE(asker_finished);

  Unit open{};
  // The actor now gets past `Block` with a message in its mailbox that nobody waits for any more,
  // and must still reach "later".
  gate.try_send(open);
  std::optional<ActorResult<std::string>> later;
  spawn(
      io.get_executor(),
      [&]() -> Task<void> {
        Echo message{"later"};
        later = co_await ref.ask(std::move(message));
      },
      "later");
  run_until_idle(io);
  ASSERT_TRUE(later.has_value() && later->has_value());
  EXPECT_EQ(later->value(), "echo later");
}

// An actor keeps the guard of its background task; dropping it stops the task.
struct Supervisor {
  struct StartTicker {};
  struct StopTicker {};
  std::shared_ptr<std::atomic<int>> ticks = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<bool> ended = std::make_shared<bool>(false);
  // Nothing sends on this channel, so a task receiving from it stays suspended.
  Channel<Unit> never{0};
  DropGuard ticker;

  Task<void> handle(StartTicker) {
    auto executor = co_await asio::this_coro::executor;
    // The task gets copies of the shared state, not a reference to the actor, so it can touch them
    // even after the actor is gone.
    ticker = spawn_guarded(executor, tick(ticks, ended, never), "ticker");
  }
  // Assigning an empty guard drops the old one, which cancels the task.
  void handle(StopTicker) { ticker = DropGuard(); }

  static Task<void> tick(std::shared_ptr<std::atomic<int>> ticks, std::shared_ptr<bool> ended, Channel<Unit> never) {
    struct MarkEnd {
      std::shared_ptr<bool> ended;
      // Runs when the coroutine's locals are destroyed, so `ended` becomes true even though
      // cancellation skips the code after the wait.
      ~MarkEnd() { *ended = true; }
    } mark{ended};
    // Counted before the wait, so a count of 1 shows that the task has started.
    ++*ticks;
    co_await never.receive();  // only cancellation ends this wait
  }
};

TEST(Actor, DroppingTheGuardAnActorKeepsStopsItsBackgroundTask) {
  boost::asio::io_context io;
  Supervisor supervisor;
  auto ended = supervisor.ended;
  auto ticks = supervisor.ticks;
  auto ref = spawn_actor(io.get_executor(), std::move(supervisor));
  spawn(io.get_executor(), [&]() -> Task<void> { co_await ref.ask(Supervisor::StartTicker{}); }, "start");
  run_until_idle(io);
  EXPECT_EQ(ticks->load(), 1);
  // The handler of `StartTicker` has returned by now, yet the task goes on because the actor still
  // holds its guard.
  EXPECT_FALSE(*ended);
  spawn(io.get_executor(), [&]() -> Task<void> { co_await ref.ask(Supervisor::StopTicker{}); }, "stop");
  run_until_idle(io);
  EXPECT_TRUE(*ended);
}

}  // namespace actor_test
}  // namespace runtime
