// How fast one show takes OSC in, against a bare liblo receiver (oscdump) in
// the same run: the highest packet rate held for a few seconds with nothing
// lost, and the time from sending a packet to its entry in the received log
// (to the "osc_log_message" event a log window would get) or, for oscdump,
// to its printed line.
//
// The show is a real document actor with its server on loopback; the event
// bus has one log window listening. The sender paces pre-encoded datagrams
// from one socket.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/detached.hpp>
#include <fmt/format.h>

#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "osc/osc_codec.hpp"
#include "runtime/actor.hpp"
#include "runtime/runtime.hpp"
#include "state/document/instance_actor.hpp"

#include "osc_show.hpp"

namespace {

namespace ip = boost::asio::ip;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr Seconds kRunLength{3.0};
constexpr std::size_t kMaxPackets = 8'000'000;

// ---- what the receivers saw ----

// Arrival times by packet order; written by one receiving thread.
struct Arrivals {
  std::vector<Clock::time_point> times = std::vector<Clock::time_point>(kMaxPackets);
  std::atomic<std::size_t> count{0};
  void reset() { count = 0; }
  void arrived() { arrived_through(count.load(std::memory_order_relaxed)); }
  // Every packet up to `last` (counted from 0) has arrived now.
  void arrived_through(std::size_t last) {
    const auto now = Clock::now();
    std::size_t n = count.load(std::memory_order_relaxed);
    for (; n <= last && n < times.size(); ++n) times[n] = now;
    count.store(n, std::memory_order_release);
  }
};

// ---- the sender ----

struct Sent {
  std::vector<Clock::time_point> times;
  double achieved_rate = 0;
};

Sent send_paced(std::uint16_t port, double rate, Seconds length) {
  boost::asio::io_context io;
  ip::udp::socket socket(io, ip::udp::endpoint(ip::udp::v4(), 0));
  socket.set_option(boost::asio::socket_base::send_buffer_size(4 * 1024 * 1024));
  const ip::udp::endpoint to(ip::address_v4::loopback(), port);
  const auto n = static_cast<std::size_t>(std::min<double>(rate * length.count(), kMaxPackets));
  // A control address with a sequence number, as a show controller sends.
  std::vector<osc::Bytes> packets;
  packets.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    packets.push_back(osc::encode_message({"/orvelle/go", {static_cast<std::int32_t>(i)}}).value());
  Sent sent;
  sent.times.resize(n);
  const auto start = Clock::now();
  for (std::size_t i = 0; i < n; ++i) {
    const auto due = start + std::chrono::duration_cast<Clock::duration>(Seconds(static_cast<double>(i) / rate));
    while (Clock::now() < due) {
    }
    sent.times[i] = Clock::now();
    boost::system::error_code ignored;
    socket.send_to(boost::asio::buffer(packets[i]), to, 0, ignored);
  }
  const double took = Seconds(Clock::now() - start).count();
  sent.achieved_rate = took > 0 ? static_cast<double>(n) / took : 0;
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

// ---- receiver 1: oscdump ----

class OscdumpReceiver {
 public:
  explicit OscdumpReceiver(std::uint16_t port) : port_(port) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      const std::string port_text = std::to_string(port);
      execlp("oscdump", "oscdump", "-L", port_text.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    reader_ = std::thread([this, fd = fds[0]] {
      FILE* in = fdopen(fd, "r");
      char line[512];
      while (fgets(line, sizeof line, in) != nullptr) {
        ++lines_;
        arrivals.arrived();
      }
      fclose(in);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // until it listens
  }
  ~OscdumpReceiver() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    reader_.join();
  }
  std::uint16_t port() const { return port_; }
  // Each printed line is one message taken in.
  std::uint64_t taken_in() const { return lines_; }

  Arrivals arrivals;

 private:
  std::uint16_t port_;
  std::atomic<std::uint64_t> lines_{0};
  pid_t pid_ = -1;
  std::thread reader_;
};

// ---- receiver 2: one show ----

class ShowReceiver {
  static constexpr std::string_view kAddress = "/orvelle/go ";

 public:
  // The log goes out whole, once per batch of packets: its newest entry says
  // up to which packet the show has logged.
  explicit ShowReceiver(std::uint16_t port)
      : show_(port, {}, "Document:1-OscLog", [this](events::EventBus& bus) {
          bus.set_sink([this](events::Delivery delivery) {
            if (delivery.event != events::kOscLogMessage) return;
            const auto at = delivery.payload_json.rfind(kAddress);
            if (at == std::string::npos) return;
            arrivals.arrived_through(std::strtoull(delivery.payload_json.c_str() + at + kAddress.size(), nullptr, 10));
          });
          (void)bus.listen("log", std::string(events::kOscLogMessage), 1, "Document:1-OscLog");
        }) {}
  std::uint16_t port() const { return show_.port(); }
  // Datagrams the server read and handed on (the dropped ones are not).
  std::uint64_t taken_in() {
    const auto counters = show_.ask(document_state::GetOscServerCounters{});
    return counters.received - counters.dropped;
  }

  Arrivals arrivals;

 private:
  osc_bench::OscShow show_;
};

using osc_bench::free_port;

// ---- measures ----

template <class Receiver>
bool holds(Receiver& receiver, double rate, double& achieved) {
  receiver.arrivals.reset();
  const auto before = receiver.taken_in();
  const Sent sent = send_paced(receiver.port(), rate, kRunLength);
  achieved = sent.achieved_rate;
  const bool all_logged = wait_for(receiver.arrivals, sent.times.size()) == sent.times.size();
  // Every datagram read from the socket and none dropped on the way.
  return all_logged && receiver.taken_in() - before == sent.times.size();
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
    // The sender itself cannot go faster.
    if (achieved < rate * 0.9) return good;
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

struct Latency {
  double p50_us = 0, p99_us = 0, max_us = 0;
};

template <class Receiver>
Latency latency(Receiver& receiver, double rate) {
  receiver.arrivals.reset();
  const Sent sent = send_paced(receiver.port(), rate, Seconds(2.0));
  const std::size_t n = std::min(wait_for(receiver.arrivals, sent.times.size()), sent.times.size());
  std::vector<double> us(n);
  for (std::size_t i = 0; i < n; ++i)
    us[i] = std::chrono::duration<double, std::micro>(receiver.arrivals.times[i] - sent.times[i]).count();
  std::sort(us.begin(), us.end());
  if (us.empty()) return {};
  auto at = [&](double q) { return us[std::min(us.size() - 1, static_cast<std::size_t>(q * static_cast<double>(us.size())))]; };
  return {at(0.5), at(0.99), us.back()};
}

}  // namespace

int main() {
  logging::set_level(spdlog::level::warn);
  std::printf("OSC into one show against a bare liblo receiver (oscdump), %.0f s per rate\n\n", kRunLength.count());
  double bare_rate = 0, show_rate = 0;
  Latency bare_latency, show_latency;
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
  auto row = [](const char* name, double rate, const Latency& l) {
    std::printf("%-34s %22.0f %10.0f us %10.0f us %10.0f us\n", name, rate, l.p50_us, l.p99_us, l.max_us);
  };
  row("oscdump (liblo, prints each line)", bare_rate, bare_latency);
  row("one show (server, actor, log)", show_rate, show_latency);
  const double ratio = bare_rate > 0 ? show_rate / bare_rate : 0;
  std::printf("\nshow / oscdump: %.2f (goal: at least 0.50) %s\n", ratio, ratio >= 0.5 ? "met" : "NOT MET");
  std::printf("latency at 1,000 packets/s: send to the log event of the show, send to the printed line of oscdump\n");
  return 0;
}
