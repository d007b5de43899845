// How fast one show takes OSC in, against a bare liblo receiver (oscdump) in
// the same run: the highest rate held for a few seconds with nothing lost,
// of the workload a show controller sends ("/orvelle/go" with a sequence
// number and "/orvelle/cues/get" in turn), and the time from sending a
// packet to its entry in the received log (the "osc_log_message" event a log
// window gets) or, for oscdump, to its printed line. Goal: the show holds at
// least oscdump's rate.
//
// The show is a real document actor with its server on loopback, its 6 cues
// and one log window listening on the event bus. For the show nothing is
// lost when every datagram was read, none was dropped, every message went
// through the received log and every "get" was answered.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "osc/osc_codec.hpp"
#include "state/document/instance_actor.hpp"

#include "osc_peers.hpp"
#include "osc_show.hpp"

namespace {

using namespace osc_bench;
using Seconds = std::chrono::duration<double>;

constexpr Seconds kRunLength{3.0};
constexpr std::size_t kMaxPackets = 8'000'000;

// Arrival times by packet order; written by one receiving thread.
struct Arrivals {
  std::vector<Clock::time_point> times = std::vector<Clock::time_point>(kMaxPackets);
  std::atomic<std::size_t> count{0};
  void reset() { count = 0; }
  // The next packet has arrived now.
  void arrived() { arrived_through(count.load(std::memory_order_relaxed)); }
  // Every packet up to `last` (counted from 0) has arrived now.
  void arrived_through(std::size_t last) {
    const auto now = Clock::now();
    std::size_t n = count.load(std::memory_order_relaxed);
    for (; n <= last && n < times.size(); ++n) times[n] = now;
    count.store(n, std::memory_order_release);
  }
};

// Packet i is "/orvelle/go i" for even i, "/orvelle/cues/get" for odd i;
// an even count ends on a "go", whose number tells how far a log has come.
std::vector<osc::Bytes> workload(std::size_t n) {
  const osc::Bytes get = osc::encode_message({"/orvelle/cues/get", {}}).value();
  std::vector<osc::Bytes> packets;
  packets.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    packets.push_back(i % 2 == 0 ? osc::encode_message({"/orvelle/go", {static_cast<std::int32_t>(i)}}).value() : get);
  }
  return packets;
}

struct Sent {
  std::vector<Clock::time_point> times;
  double achieved_rate = 0;
  std::uint64_t replies = 0;
  std::uint64_t replies_dropped = 0;  // by the system, at the client's full receive buffer
};

// Sends the workload paced at `rate` from one socket, counting what comes
// back to it. The replies are read every millisecond, as many as have come:
// a reader asleep in a receive would have each reply's send on loopback
// wake it, which the show would pay for inside its own send.
Sent send_paced(std::uint16_t port, double rate, Seconds length) {
  const auto n = static_cast<std::size_t>(std::min<double>(rate * length.count(), kMaxPackets)) & ~std::size_t{1};
  const auto packets = workload(n);
  UdpClient client;
  std::atomic<std::uint64_t> replies{0};
  std::atomic<bool> sending{true};
  std::thread counter([&] {
    auto last_reply = Clock::now();
    for (;;) {
      if (const std::size_t read = client.drain(); read > 0) {
        replies.fetch_add(read, std::memory_order_relaxed);
        last_reply = Clock::now();
      } else if (!sending.load() && Clock::now() - last_reply > std::chrono::milliseconds(200)) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  Sent sent;
  sent.times.resize(n);
  const auto start = Clock::now();
  for (std::size_t i = 0; i < n; ++i) {
    const auto due = start + std::chrono::duration_cast<Clock::duration>(Seconds(static_cast<double>(i) / rate));
    while (Clock::now() < due) {
    }
    sent.times[i] = Clock::now();
    client.send_bytes(port, packets[i]);
  }
  const double took = Seconds(Clock::now() - start).count();
  sent.achieved_rate = took > 0 ? static_cast<double>(n) / took : 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  sending = false;
  counter.join();
  sent.replies = replies.load();
  sent.replies_dropped = system_drops(client.endpoint().port());
  return sent;
}

// Waits until `expected` arrived or nothing arrived for a second.
std::size_t wait_for(const Arrivals& arrivals, std::size_t expected) {
  std::size_t last = 0;
  auto quiet_since = Clock::now();
  for (;;) {
    const std::size_t now = arrivals.count.load(std::memory_order_acquire);
    if (now >= expected) return now;
    if (now != last) {
      last = now;
      quiet_since = Clock::now();
    } else if (Clock::now() - quiet_since > std::chrono::seconds(1)) {
      return now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class OscdumpReceiver {
 public:
  explicit OscdumpReceiver(std::uint16_t port) : dump_(port, [this](std::uint64_t) { arrivals.arrived(); }) {}
  std::uint16_t port() const { return dump_.port(); }
  std::uint64_t taken_in() const { return dump_.lines.load(); }
  bool answers(const Sent&) const { return true; }  // it answers nothing
  const char* name() const { return "oscdump"; }

  Arrivals arrivals;

 private:
  Oscdump dump_;  // last: its reader writes into the arrivals
};

class ShowReceiver {
  static constexpr std::string_view kAddress = "/orvelle/go ";

 public:
  // Each log event carries the whole log: its newest "go" says up to which
  // packet the show has handled.
  explicit ShowReceiver(std::uint16_t port)
      : show_(port, cue_show(6), "Document:1-OscLog", [this](events::EventBus& bus) {
          bus.set_sink([this](events::Delivery delivery) {
            if (delivery.event != events::kOscLogMessage) return;
            const std::string text =
                delivery.payload_json.empty() && delivery.payload ? delivery.payload->dump() : delivery.payload_json;
            const auto at = text.rfind(kAddress);
            if (at == std::string::npos) return;
            arrivals.arrived_through(std::strtoull(text.c_str() + at + kAddress.size(), nullptr, 10));
          });
          (void)bus.listen("log", std::string(events::kOscLogMessage), 1, "Document:1-OscLog");
        }) {}
  std::uint16_t port() const { return show_.port(); }
  // Datagrams the server read and handed on (the dropped ones are not).
  std::uint64_t taken_in() {
    const auto counters = show_.ask(document_state::GetOscServerCounters{});
    return counters.received - counters.dropped;
  }
  bool answers(const Sent& sent) const { return sent.replies == sent.times.size() / 2; }
  const char* name() const { return "show"; }

  Arrivals arrivals;

 private:
  OscShow show_;
};

template <class Receiver>
bool holds(Receiver& receiver, double rate, double& achieved) {
  receiver.arrivals.reset();
  const auto before = receiver.taken_in();
  const auto dropped_before = system_drops(receiver.port());
  const Sent sent = send_paced(receiver.port(), rate, kRunLength);
  achieved = sent.achieved_rate;
  const std::size_t logged = wait_for(receiver.arrivals, sent.times.size() - 1);
  const bool all_logged = logged >= sent.times.size() - 1;
  const auto taken_in = receiver.taken_in() - before;
  const bool held = all_logged && taken_in == sent.times.size() && receiver.answers(sent);
  const auto dropped = system_drops(receiver.port()) - dropped_before;
  // The search's steps, as it goes: a slow step is seen while it runs. How
  // far the log reached is a position (the newest "go" a log event carried,
  // or oscdump's lines), not a count: packets the system dropped before the
  // server read them are missing from "taken in" and leave no gap there.
  std::fprintf(stderr,
               "  %-8s %9.0f/s (sent at %9.0f/s): %zu sent, %llu dropped by the system, %llu taken in, log reached %zu, "
               "%llu replies (%llu dropped by the system): %s\n",
               receiver.name(), rate, achieved, sent.times.size(), static_cast<unsigned long long>(dropped),
               static_cast<unsigned long long>(taken_in), logged, static_cast<unsigned long long>(sent.replies),
               static_cast<unsigned long long>(sent.replies_dropped), held ? "held" : "lost");
  return held;
}

// The highest rate with nothing lost: doubling, then halving the gap.
template <class Receiver>
double sustained_rate(Receiver& receiver) {
  double good = 0, bad = 0, achieved = 0;
  for (double rate = 5'000; rate <= 2'000'000; rate *= 2) {
    if (!holds(receiver, rate, achieved)) {
      bad = rate;
      break;
    }
    good = achieved;
    if (achieved < rate * 0.9) return good;  // the sender itself cannot go faster
  }
  if (bad == 0) return good;
  double low = std::max(good, bad / 2);
  for (int step = 0; step < 5; ++step) {
    const double middle = (low + bad) / 2;
    if (holds(receiver, middle, achieved)) {
      low = middle;
      good = achieved;
    } else {
      bad = middle;
    }
  }
  return good;
}

template <class Receiver>
Spread latency(Receiver& receiver, double rate) {
  receiver.arrivals.reset();
  const Sent sent = send_paced(receiver.port(), rate, Seconds(2.0));
  const std::size_t n = std::min(wait_for(receiver.arrivals, sent.times.size() - 1), sent.times.size());
  std::vector<double> us(n);
  for (std::size_t i = 0; i < n; ++i) {
    us[i] = std::chrono::duration<double, std::micro>(receiver.arrivals.times[i] - sent.times[i]).count();
  }
  return spread_of(us);
}

}  // namespace

int main() {
  logging::set_level(spdlog::level::critical);
  std::printf("OSC into one show against a bare liblo receiver (oscdump), \"/orvelle/go\" and \"/orvelle/cues/get\" "
              "in turn, %.0f s per rate (%s)\n\n",
              kRunLength.count(), load_average().c_str());
  double bare_rate = 0, show_rate = 0;
  Spread bare_latency, show_latency;
  {
    OscdumpReceiver bare(free_port());
    bare_rate = sustained_rate(bare);
    bare_latency = latency(bare, 1000);
  }
  {
    ShowReceiver show(free_port());
    show_rate = sustained_rate(show);
    show_latency = latency(show, 1000);
  }
  std::printf("%-34s %22s %12s %12s %12s\n", "receiver", "sustained packets/s", "p50 latency", "p99 latency",
              "max latency");
  auto row = [](const char* name, double rate, const Spread& l) {
    std::printf("%-34s %22.0f %10.0f us %10.0f us %10.0f us\n", name, rate, l.p50, l.p99, l.max);
  };
  row("oscdump (liblo, prints each line)", bare_rate, bare_latency);
  row("one show (server, actor, log)", show_rate, show_latency);
  const double ratio = bare_rate > 0 ? show_rate / bare_rate : 0;
  std::printf("\nshow / oscdump: %.2f (goal: at least 1.00) %s\n", ratio, ratio >= 1.0 ? "met" : "NOT MET");
  std::printf("latency at 1,000 packets/s: send to the log event of the show, send to the printed line of oscdump\n");
  std::printf("(%s)\n", load_average().c_str());
  return 0;
}
