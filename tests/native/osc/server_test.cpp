// The server against real peers on loopback: liblo's oscsend and Python's
// liblo binding send, the server hands packets over in order.
#include "osc/osc_server.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "osc/osc_codec.hpp"
#include "osc_test_support.hpp"
#include "runtime/actor.hpp"
#include "runtime/channel.hpp"
#include "runtime/runtime.hpp"

namespace osc {
namespace server_test {

// The show's side as the document actor has it: an actor of the scheduler
// that notes the thread each packet was handled on. (Outside the anonymous
// namespace: an actor's coroutine frames hold it.)
struct ThreadNoter {
  std::shared_ptr<testing_support::Waiter> waiter;
  std::shared_ptr<std::vector<std::thread::id>> threads;
  bool handle(InboundPacket) {
    waiter->change([&] { threads->push_back(std::this_thread::get_id()); });
    return true;
  }
};

}  // namespace server_test

namespace {

using server_test::ThreadNoter;

using testing_support::command_output;
using testing_support::free_udp_port;
using Kind = OscServerActiveStatus::Kind;

// The owner's side: what it was handed and told, in order. Shared with the
// server's tasks, which may report after the test has let go of the server.
struct Recorder : std::enable_shared_from_this<Recorder> {
  testing_support::Waiter waiter;
  std::vector<InboundPacket> packets;
  std::vector<OscServerActiveStatus> statuses;
  // Closed to let deliveries through; open, each delivery waits.
  runtime::Channel<runtime::Unit> gate{0};
  // Whether the owner takes the next packet offered alone; without it no
  // packet is offered. Called on the server's strand only.
  std::function<bool()> takes_alone;
  std::size_t taken_alone = 0;

  explicit Recorder(bool open_gate = true, std::function<bool()> takes = {}) : takes_alone(std::move(takes)) {
    if (open_gate) gate.close();
  }

  ServerOwner owner() {
    ServerOwner owner;
    owner.deliver = [self = shared_from_this()](std::vector<InboundPacket> batch) -> runtime::Task<bool> {
      auto gate = self->gate;
      co_await gate.receive();
      self->waiter.change([&] {
        for (auto& packet : batch) self->packets.push_back(std::move(packet));
      });
      co_return true;
    };
    owner.report_status = [self = shared_from_this()](OscServerActiveStatus status) -> runtime::Task<void> {
      self->waiter.change([&] { self->statuses.push_back(std::move(status)); });
      co_return;
    };
    if (takes_alone) {
      // A packet taken while the gate is open is answered at once, else once it opens.
      owner.take_alone = [self = shared_from_this()](InboundPacket& packet) -> std::optional<TakenAlone> {
        if (!self->takes_alone()) return std::nullopt;
        self->waiter.change([&] {
          self->packets.push_back(std::move(packet));
          ++self->taken_alone;
        });
        if (self->gate.is_closed()) return TakenAlone(true);
        return TakenAlone(answer_when_open(self->gate));
      };
    }
    return owner;
  }

  static runtime::Task<bool> answer_when_open(runtime::Channel<runtime::Unit> gate) {
    co_await gate.receive();
    co_return true;
  }

  bool wait_for_status(Kind kind) {
    return waiter.wait_for([&] { return !statuses.empty() && statuses.back().kind == kind; });
  }
  bool wait_for_packets(std::size_t n) {
    return waiter.wait_for([&] { return packets.size() >= n; });
  }
  std::vector<std::int32_t> sequence() {
    std::lock_guard lock(waiter.mutex());
    std::vector<std::int32_t> out;
    for (const auto& p : packets) out.push_back(std::get<std::int32_t>(std::get<Message>(p.packet.content).args.at(0).value));
    return out;
  }
};

struct ServerFixture : ::testing::Test {
  runtime::Runtime rt{runtime::RuntimeOptions{2, 1}};
  std::uint16_t port = free_udp_port();

  // The counters announce nothing: they are read until `done` holds (20 s at most).
  static bool until_counted(const OscServer& server, const std::function<bool(const ServerCounters&)>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done(server.counters())) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  OscServer start(Recorder& recorder, ServerSettings settings = {}) {
    settings.port = settings.port == 8006 ? port : settings.port;
    return OscServer::start(rt.executor(), settings, recorder.owner());
  }
  std::string oscsend(const std::string& rest) {
    return command_output("oscsend 127.0.0.1 " + std::to_string(port) + " " + rest + " 2>&1");
  }
  // Python's liblo sends `count` messages /orvelle/seq with 0, 1, 2, ... as fast as it can.
  void python_burst(int count) {
    const std::string script = "import liblo; a = liblo.Address('127.0.0.1', " + std::to_string(port) +
                               ")\nfor i in range(" + std::to_string(count) + "): liblo.send(a, '/orvelle/seq', i)";
    ASSERT_EQ(command_output("/usr/bin/python3 -c \"" + script + "\" 2>&1"), "");
  }

  // A server with a queue of 16 whose owner holds its first batch until
  // `held->gate` closes, once a burst of 100 has been read into it.
  std::shared_ptr<Recorder> held = std::make_shared<Recorder>(false);
  std::optional<OscServer> held_server;
  void burst_of_100_into_a_held_queue_of_16() {
    ServerSettings settings;
    settings.queue_packets = 16;
    held_server = start(*held, settings);
    ASSERT_TRUE(held->wait_for_status(Kind::Listening));
    python_burst(100);
    ASSERT_TRUE(until_counted(*held_server, [](const ServerCounters& c) { return c.received == 100; }));
  }
};

TEST_F(ServerFixture, HandsOverWhatOscsendSendsWithItsSender) {
  auto recorder_ptr = std::make_shared<Recorder>();
  Recorder& recorder = *recorder_ptr;
  auto server = start(recorder);
  ASSERT_TRUE(recorder.wait_for_status(Kind::Listening));
  ASSERT_EQ(oscsend("/orvelle/test isf 1 'LX 1' 0.5"), "");
  ASSERT_TRUE(recorder.wait_for_packets(1));
  std::lock_guard lock(recorder.waiter.mutex());
  EXPECT_EQ(recorder.packets[0].packet, Packet(Message{"/orvelle/test", {1, "LX 1", 0.5f}}));
  EXPECT_EQ(recorder.packets[0].sender.address().to_string(), "127.0.0.1");
}

// A packet that comes alone while nothing waits for the owner is offered to
// it directly; one the owner does not take goes through the queue.
TEST_F(ServerFixture, APacketThatComesAloneIsOfferedToTheOwnerAndQueuedWhenItRefuses) {
  for (const bool takes : {true, false}) {
    SCOPED_TRACE(takes ? "taken" : "refused");
    port = free_udp_port();  // the previous turn's server may still hold its own
    auto recorder = std::make_shared<Recorder>(true, [takes] { return takes; });
    auto server = start(*recorder);
    ASSERT_TRUE(recorder->wait_for_status(Kind::Listening));
    ASSERT_EQ(oscsend("/orvelle/seq i 0"), "");
    ASSERT_EQ(oscsend("/orvelle/seq i 1"), "");
    ASSERT_TRUE(recorder->wait_for_packets(2));
    EXPECT_EQ(recorder->sequence(), (std::vector<std::int32_t>{0, 1}));
    std::lock_guard lock(recorder->waiter.mutex());
    EXPECT_EQ(recorder->taken_alone, takes ? 2u : 0u);
    EXPECT_EQ(recorder->packets[0].sender.address().to_string(), "127.0.0.1");
  }
}

// On the runtime's socket thread, a lone packet reaches an idle actor of the
// scheduler on that same thread: nothing else is woken between its read and
// the actor's turn.
TEST_F(ServerFixture, OnTheSocketThreadALonePacketIsHandledThereByAnIdleActorOfTheScheduler) {
  auto waiter = std::make_shared<testing_support::Waiter>();
  auto threads = std::make_shared<std::vector<std::thread::id>>();
  auto actor = runtime::spawn_actor(rt.executor(), ThreadNoter{waiter, threads});
  auto recorder = std::make_shared<Recorder>();
  ServerOwner owner = recorder->owner();
  owner.take_alone = [weak = runtime::WeakActorRef<ThreadNoter>(actor)](InboundPacket& packet) -> std::optional<TakenAlone> {
    auto actor = weak.lock();
    if (!actor) return TakenAlone(false);
    auto asked = actor->ask_if_idle(packet);
    if (!asked) return std::nullopt;
    auto answer = asked->ready();
    return TakenAlone(answer.has_value() && answer->has_value());
  };
  ServerSettings settings;
  settings.port = port;
  auto server = OscServer::start(rt.socket_executor(), settings, owner);
  ASSERT_TRUE(recorder->wait_for_status(Kind::Listening));
  std::promise<std::thread::id> socket_thread;
  boost::asio::post(rt.socket_executor(), [&] { socket_thread.set_value(std::this_thread::get_id()); });
  const auto socket_thread_id = socket_thread.get_future().get();

  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(oscsend("/orvelle/seq i " + std::to_string(i)), "");
    ASSERT_TRUE(waiter->wait_for([&] { return threads->size() == static_cast<std::size_t>(i + 1); }));
  }
  EXPECT_TRUE(recorder->sequence().empty());  // none went through the queue
  std::lock_guard lock(waiter->mutex());
  EXPECT_EQ(*threads, std::vector<std::thread::id>(3, socket_thread_id));
}

// While a batch is still with the owner, a packet that comes alone is not
// offered (it would overtake the batch): it waits in the queue behind it.
TEST_F(ServerFixture, APacketThatComesAloneWhileTheOwnerHoldsABatchWaitsBehindIt) {
  auto first = std::make_shared<bool>(true);
  auto recorder = std::make_shared<Recorder>(false, [first] { return !std::exchange(*first, false); });
  auto server = start(*recorder);
  ASSERT_TRUE(recorder->wait_for_status(Kind::Listening));
  ASSERT_EQ(oscsend("/orvelle/seq i 0"), "");  // refused: delivered, held at the gate
  ASSERT_TRUE(until_counted(server, [](const ServerCounters& c) { return c.received == 1; }));
  ASSERT_EQ(oscsend("/orvelle/seq i 1"), "");
  ASSERT_TRUE(until_counted(server, [](const ServerCounters& c) { return c.received == 2; }));
  recorder->gate.close();
  ASSERT_TRUE(recorder->wait_for_packets(2));
  EXPECT_EQ(recorder->sequence(), (std::vector<std::int32_t>{0, 1}));
  std::lock_guard lock(recorder->waiter.mutex());
  EXPECT_EQ(recorder->taken_alone, 0u);
}

// While the owner is still on a packet it took alone, the server goes on
// reading; what it reads meanwhile is delivered after the owner's answer.
TEST_F(ServerFixture, WhileTheOwnerIsStillOnAPacketItTookAloneTheServerGoesOnReading) {
  auto recorder = std::make_shared<Recorder>(false, [] { return true; });
  auto server = start(*recorder);
  ASSERT_TRUE(recorder->wait_for_status(Kind::Listening));
  ASSERT_EQ(oscsend("/orvelle/seq i -1"), "");
  ASSERT_TRUE(recorder->wait_for_packets(1));
  python_burst(100);
  ASSERT_TRUE(until_counted(server, [](const ServerCounters& c) { return c.received == 101; }));
  EXPECT_EQ(recorder->sequence(), (std::vector<std::int32_t>{-1}));  // the rest waits for the answer
  recorder->gate.close();
  ASSERT_TRUE(recorder->wait_for_packets(101));
  std::vector<std::int32_t> expected{-1};
  for (int i = 0; i < 100; ++i) expected.push_back(i);
  EXPECT_EQ(recorder->sequence(), expected);
  std::lock_guard lock(recorder->waiter.mutex());
  EXPECT_EQ(recorder->taken_alone, 1u);
}

// A burst read partly alone and partly in turns of many keeps its order,
// with an owner that takes every other packet offered alone.
TEST_F(ServerFixture, ABurstKeepsItsOrderWhenTheOwnerTakesSomePacketsAlone) {
  auto take = std::make_shared<bool>(false);
  auto recorder = std::make_shared<Recorder>(true, [take] { return *take = !*take; });
  auto server = start(*recorder);
  ASSERT_TRUE(recorder->wait_for_status(Kind::Listening));
  python_burst(10000);
  ASSERT_TRUE(recorder->wait_for_packets(10000)) << "received " << server.counters().received;
  std::vector<std::int32_t> expected(10000);
  for (int i = 0; i < 10000; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(recorder->sequence(), expected);
  EXPECT_EQ(server.counters().dropped, 0u);
}

TEST_F(ServerFixture, ReceivesADatagramOf60000BytesWhole) {
  auto recorder_ptr = std::make_shared<Recorder>();
  Recorder& recorder = *recorder_ptr;
  auto server = start(recorder);
  ASSERT_TRUE(recorder.wait_for_status(Kind::Listening));
  const std::string big(59987, 'x');
  ASSERT_EQ(encode_message(Message{"/big", {big}})->size(), 60000u);
  ASSERT_EQ(oscsend("/big s " + big), "");
  ASSERT_TRUE(recorder.wait_for_packets(1));
  std::lock_guard lock(recorder.waiter.mutex());
  EXPECT_EQ(recorder.packets[0].packet, Packet(Message{"/big", {big}}));
}

TEST_F(ServerFixture, ABurstOf10000PacketsArrivesInOrderWithNoneLost) {
  auto recorder_ptr = std::make_shared<Recorder>();
  Recorder& recorder = *recorder_ptr;
  auto server = start(recorder);
  ASSERT_TRUE(recorder.wait_for_status(Kind::Listening));
  python_burst(10000);
  ASSERT_TRUE(recorder.wait_for_packets(10000)) << "received " << server.counters().received;
  std::vector<std::int32_t> expected(10000);
  for (int i = 0; i < 10000; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(recorder.sequence(), expected);
  EXPECT_EQ(server.counters().dropped, 0u);
}

TEST_F(ServerFixture, AFullQueueDropsNewPacketsAndCountsThemKeepingTheOrderOfTheRest) {
  ASSERT_NO_FATAL_FAILURE(burst_of_100_into_a_held_queue_of_16());
  Recorder& recorder = *held;
  OscServer& server = *held_server;
  recorder.gate.close();
  // While the owner held a batch the queue filled up and newer packets were
  // dropped and counted; what went through kept its order.
  ASSERT_TRUE(recorder.waiter.wait_for([&] { return recorder.packets.size() + server.counters().dropped == 100; }));
  const auto delivered = recorder.sequence();
  EXPECT_GE(delivered.size(), 16u);
  EXPECT_GT(server.counters().dropped, 0u);
  EXPECT_EQ(delivered.front(), 0);
  EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()));
  EXPECT_EQ(std::adjacent_find(delivered.begin(), delivered.end()), delivered.end());
}

// One sender filling the queue while the show is busy cannot keep another
// sender's packet out, nor make it wait behind its own: the senders take
// turns, each keeping its order.
TEST_F(ServerFixture, AFloodingSenderLeavesRoomForAnotherAndTakesTurnsWithIt) {
  ASSERT_NO_FATAL_FAILURE(burst_of_100_into_a_held_queue_of_16());
  Recorder& recorder = *held;
  OscServer& server = *held_server;
  ASSERT_EQ(oscsend("/orvelle/other i -1"), "");
  ASSERT_TRUE(until_counted(server, [](const ServerCounters& c) { return c.received == 101; }));
  recorder.gate.close();
  ASSERT_TRUE(recorder.waiter.wait_for([&] { return recorder.packets.size() + server.counters().dropped == 101; }));
  const auto delivered = recorder.sequence();
  const auto other = std::find(delivered.begin(), delivered.end(), -1);
  ASSERT_NE(other, delivered.end()) << "the other sender's packet was dropped";
  std::vector<std::int32_t> flood(delivered.begin(), delivered.end());
  std::erase(flood, -1);
  EXPECT_TRUE(std::is_sorted(flood.begin(), flood.end()));
  // It waited at most for the batch the show held when it came, not for the flood queued behind.
  EXPECT_LT(static_cast<std::size_t>(other - delivered.begin()), flood.size()) << ::testing::PrintToString(delivered);
}

TEST_F(ServerFixture, ATakenPortIsABindFailureWithTheSystemsReason) {
  boost::asio::io_context io;
  boost::asio::ip::udp::socket taken(io, {boost::asio::ip::address_v4::loopback(), port});
  auto recorder_ptr = std::make_shared<Recorder>();
  Recorder& recorder = *recorder_ptr;
  auto server = start(recorder);
  ASSERT_TRUE(recorder.wait_for_status(Kind::BindFailed));
  std::lock_guard lock(recorder.waiter.mutex());
  EXPECT_EQ(bind_failure_message(recorder.statuses.back()), "Failed to bind OSC server: Address already in use");
  EXPECT_TRUE(server.closed().is_closed());
}

TEST_F(ServerFixture, PortZeroIsRefusedWithAClearText) {
  auto recorder_ptr = std::make_shared<Recorder>();
  Recorder& recorder = *recorder_ptr;
  ServerSettings settings;
  settings.port = 0;
  auto server = OscServer::start(rt.executor(), settings, recorder.owner());
  ASSERT_TRUE(recorder.wait_for_status(Kind::BindFailed));
  std::lock_guard lock(recorder.waiter.mutex());
  EXPECT_EQ(bind_failure_message(recorder.statuses.back()),
            "Failed to bind OSC server: port 0 cannot be used; choose a port from 1 to 65535");
}

TEST_F(ServerFixture, DroppingTheServerClosesItsSocketAndReportsStopped) {
  auto recorder_ptr = std::make_shared<Recorder>();
  Recorder& recorder = *recorder_ptr;
  std::optional<OscServer> server = start(recorder);
  ASSERT_TRUE(recorder.wait_for_status(Kind::Listening));
  ServerClosed closed = server->closed();
  EXPECT_FALSE(closed.is_closed());
  server.reset();
  ASSERT_TRUE(recorder.wait_for_status(Kind::Stopped));
  EXPECT_TRUE(closed.is_closed());
  // The port is free again at once.
  boost::asio::io_context io;
  boost::system::error_code error;
  boost::asio::ip::udp::socket again(io);
  again.open(boost::asio::ip::udp::v4());
  again.bind({boost::asio::ip::address_v4::loopback(), port}, error);
  EXPECT_FALSE(error) << error.message();
}

TEST_F(ServerFixture, DatagramsThatAreNotOscAreDroppedSilently) {
  auto recorder_ptr = std::make_shared<Recorder>();
  Recorder& recorder = *recorder_ptr;
  auto server = start(recorder);
  ASSERT_TRUE(recorder.wait_for_status(Kind::Listening));
  boost::asio::io_context io;
  boost::asio::ip::udp::socket peer(io, {boost::asio::ip::udp::v4(), 0});
  peer.send_to(boost::asio::buffer(std::string("hello world!")), {boost::asio::ip::address_v4::loopback(), port});
  ASSERT_EQ(oscsend("/after"), "");
  ASSERT_TRUE(recorder.wait_for_packets(1));
  EXPECT_EQ(server.counters().undecodable, 1u);
  std::lock_guard lock(recorder.waiter.mutex());
  EXPECT_EQ(recorder.packets.size(), 1u);
  EXPECT_EQ(recorder.packets[0].packet, Packet(Message{"/after", {}}));
}

}  // namespace
}  // namespace osc
