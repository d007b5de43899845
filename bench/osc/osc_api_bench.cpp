// The OSC API on a 2,000-cue show: round trips of "get" (one cue) and "set"
// (one cue's notes, answered by the "get" sent right behind it) from a UDP
// client on loopback, against a bare liblo request/reply pair (a python3-liblo
// server answering every message at once) in the same run; and the bytes of
// the update one cue "set" sends to the pages and peers (goal: under 1 KB).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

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
using Json = nlohmann::ordered_json;

constexpr int kCues = 2000;
constexpr int kRounds = 400;

std::string cue_id(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

file_struct::ShowFile big_show() {
  file_struct::ShowFile show;
  for (int n = 1; n <= kCues; ++n) {
    file_struct::CueState cue;
    cue.id = file_struct::CueId::from_literal(cue_id(n));
    cue.cue_number = std::to_string(n);
    cue.cue_category = file_struct::fixed_ids::lighting;
    cue.cue_notes = "Notes of cue " + std::to_string(n);
    cue.cue_position = {100, 800 - static_cast<float>(n % 40) * 20, static_cast<std::uint32_t>(n / 40 + 1)};
    show.cues.push_back(cue);
  }
  return show;
}

// One show with its OSC server on loopback and a script window listening.
class Show {
 public:
  explicit Show(std::uint16_t port)
      : show_(port, big_show(), "Document:1-Pdf", [this](events::EventBus& bus) {
          bus.set_sink([this](events::Delivery delivery) {
            if (delivery.event != events::crdt_update_event(1)) return;
            const Json payload = delivery.payload ? *delivery.payload : Json::parse(delivery.payload_json);
            const Json& update = payload["update"];
            std::size_t size = 0;
            if (update.is_binary()) size = update.get_binary().size();
            else if (update.is_object() && update.contains("bytes")) size = update["bytes"].size();
            else if (update.is_array()) size = update.size();
            std::lock_guard lock(mutex_);
            update_sizes_.push_back(size);
          });
          (void)bus.listen("Document:1-Pdf", events::crdt_update_event(1), 1, std::nullopt);
        }) {}
  std::uint16_t port() const { return show_.port(); }
  std::vector<std::size_t> update_sizes() {
    std::lock_guard lock(mutex_);
    return update_sizes_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::size_t> update_sizes_;
  osc_bench::OscShow show_;  // last: its bus writes into the members above
};

// A python3-liblo server that answers every message on the reply address
// with one string, as small as the show's answer to a one-cue "get".
class LibloPair {
 public:
  explicit LibloPair(std::uint16_t port) : port_(port) {
    const std::string script =
        "import liblo, sys\n"
        "s = liblo.Server(" + std::to_string(port) + ")\n"
        "reply = 'x' * 420\n"
        "def answer(path, args, types, src): s.send(src, '/orvelle/reply' + path, reply)\n"
        "s.add_method(None, None, answer)\n"
        "sys.stdout.write('ready\\n'); sys.stdout.flush()\n"
        "while True: s.recv(100)\n";
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl("/usr/bin/python3", "python3", "-c", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[16];
    const bool ready = out && fgets(line, sizeof line, out);
    if (out) fclose(out);
    if (!ready) throw std::runtime_error("the liblo server did not start");
  }
  ~LibloPair() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::uint16_t port() const { return port_; }

 private:
  std::uint16_t port_;
  pid_t pid_ = -1;
};

// A client bound to its own port: sends one request and waits for its reply.
class Client {
 public:
  Client() : socket_(io_, ip::udp::endpoint(ip::address_v4::loopback(), 0)) {
    socket_.set_option(boost::asio::socket_base::receive_buffer_size(1 << 20));
    timeval timeout{2, 0};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  void send(std::uint16_t port, const osc::Message& message) {
    socket_.send_to(boost::asio::buffer(osc::encode_message(message).value()), {ip::address_v4::loopback(), port});
  }
  bool receive() {
    std::vector<std::uint8_t> buffer(osc::kMaxDatagram);
    ip::udp::endpoint from;
    boost::system::error_code error;
    socket_.receive_from(boost::asio::buffer(buffer), from, 0, error);
    return !error;
  }

 private:
  boost::asio::io_context io_;
  ip::udp::socket socket_;
};

struct Times {
  double p50_us = 0, p99_us = 0;
  int lost = 0;
};

Times measure(std::uint16_t port, const std::function<std::vector<osc::Message>(int)>& requests) {
  Client client;
  std::vector<double> us;
  int lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    for (const auto& message : requests(round)) client.send(port, message);
    if (!client.receive()) {
      ++lost;
      continue;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  if (us.empty()) return {0, 0, lost};
  auto at = [&](double q) { return us[std::min(us.size() - 1, static_cast<std::size_t>(q * static_cast<double>(us.size())))]; };
  return {at(0.5), at(0.99), lost};
}

using osc_bench::free_port;

}  // namespace

int main() {
  logging::set_level(spdlog::level::warn);
  std::printf("OSC API round trips on a %d-cue show, %d rounds each, against a bare liblo request/reply pair\n\n", kCues,
              kRounds);
  const std::string cue = "/orvelle/cue/id/" + cue_id(kCues / 2);
  auto get = [&](int) { return std::vector<osc::Message>{{cue + "/get", {}}}; };
  // A "set" is not answered: the "get" right behind it is, once the set is done.
  auto set = [&](int round) {
    const std::string payload = R"({"cueNotes":"Standby )" + std::to_string(round) + R"("})";
    return std::vector<osc::Message>{{cue + "/set", {payload}}, {cue + "/get", {}}};
  };
  Times bare_times, get_times, set_times;
  std::vector<std::size_t> sizes;
  {
    LibloPair pair(free_port());
    bare_times = measure(pair.port(), get);
  }
  {
    Show show(free_port());
    get_times = measure(show.port(), get);
    const std::size_t before = show.update_sizes().size();
    set_times = measure(show.port(), set);
    const auto all = show.update_sizes();
    sizes.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  std::printf("%-44s %12s %12s %6s\n", "request", "median", "p99", "lost");
  auto row = [](const char* name, const Times& t) {
    std::printf("%-44s %9.0f us %9.0f us %6d\n", name, t.p50_us, t.p99_us, t.lost);
  };
  row("bare liblo pair (python3-liblo answers)", bare_times);
  row("show: get one cue", get_times);
  row("show: set one cue's notes, then get it", set_times);
  std::sort(sizes.begin(), sizes.end());
  const std::size_t median = sizes.empty() ? 0 : sizes[sizes.size() / 2];
  const std::size_t largest = sizes.empty() ? 0 : sizes.back();
  std::printf("\nupdate of one cue \"set\" (%zu updates): median %zu bytes, largest %zu bytes (goal: under 1024) %s\n",
              sizes.size(), median, largest, largest > 0 && largest < 1024 ? "met" : "NOT MET");
  return 0;
}
