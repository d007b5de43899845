// What the OSC benchmarks measure against and with: the bare liblo peers
// they hold the show to (oscdump, which prints every message, and a
// python3-liblo server that answers every message at once), a UDP client on
// loopback, and the figures they print.
#pragma once

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "osc/osc_codec.hpp"
#include "osc/osc_server.hpp"

namespace osc_bench {

namespace ip = boost::asio::ip;
using Clock = std::chrono::steady_clock;

// A loopback UDP port nobody holds at the moment.
inline std::uint16_t free_port() {
  boost::asio::io_context io;
  ip::udp::socket socket(io, ip::udp::endpoint(ip::address_v4::loopback(), 0));
  return socket.local_endpoint().port();
}

// A program run beside the benchmark, its standard output read through a
// pipe; stopped when this goes.
class ChildProcess {
 public:
  // `argv` ends with a null pointer.
  explicit ChildProcess(std::vector<const char*> argv) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execvp(argv[0], const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(fds[1]);
    output_ = fdopen(fds[0], "r");
  }
  ~ChildProcess() {
    stop();
    if (output_) fclose(output_);
  }
  // Ends the program; its output then ends too.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line the program printed; nothing once its output ended.
  std::optional<std::string> line() {
    char buffer[512];
    if (!output_ || fgets(buffer, sizeof buffer, output_) == nullptr) return std::nullopt;
    return std::string(buffer);
  }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
};

// oscdump on a port: each line it prints is one message taken in, counted
// and told to `on_line` (on a thread of its own).
class Oscdump {
 public:
  explicit Oscdump(std::uint16_t port, std::function<void(std::uint64_t count)> on_line = {})
      : port_(port), port_text_(std::to_string(port)), child_({"oscdump", "-L", port_text_.c_str(), nullptr}) {
    reader_ = std::thread([this, on_line = std::move(on_line)] {
      while (child_.line()) {
        const std::uint64_t count = lines.fetch_add(1, std::memory_order_release) + 1;
        if (on_line) on_line(count);
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // until it listens
  }
  ~Oscdump() {
    child_.stop();
    reader_.join();
  }
  std::uint16_t port() const { return port_; }

  std::atomic<std::uint64_t> lines{0};

 private:
  std::uint16_t port_;
  std::string port_text_;
  ChildProcess child_;
  std::thread reader_;
};

// A python3-liblo server that answers every message at once on
// "/orvelle/reply" + its address with one string: the size given for that
// address (a reply as long as the show's), 32 bytes otherwise.
class LibloReplier {
 public:
  LibloReplier(std::uint16_t port, const std::map<std::string, std::size_t>& reply_sizes)
      : port_(port), script_(script_for(port, reply_sizes)), child_({"/usr/bin/python3", "-c", script_.c_str(), nullptr}) {
    if (!child_.line()) throw std::runtime_error("the liblo replier did not start");
  }
  std::uint16_t port() const { return port_; }

 private:
  static std::string script_for(std::uint16_t port, const std::map<std::string, std::size_t>& sizes) {
    std::string table = "{";
    for (const auto& [address, size] : sizes) table += "'" + address + "': 'x' * " + std::to_string(size) + ", ";
    table += "}";
    return "import liblo, sys\n"
           "s = liblo.Server(" + std::to_string(port) + ")\n"
           "replies = " + table + "\n"
           "def answer(path, args, types, src): s.send(src, '/orvelle/reply' + path, replies.get(path, 'x' * 32))\n"
           "s.add_method(None, None, answer)\n"
           "sys.stdout.write('ready\\n'); sys.stdout.flush()\n"
           "while True: s.recv(100)\n";
  }
  std::uint16_t port_;
  std::string script_;
  ChildProcess child_;
};

// A client bound to its own loopback port.
class UdpClient {
 public:
  explicit UdpClient(int receive_timeout_ms = 2000) : socket_(io_, ip::udp::endpoint(ip::address_v4::loopback(), 0)) {
    socket_.set_option(boost::asio::socket_base::receive_buffer_size(4 << 20));
    socket_.set_option(boost::asio::socket_base::send_buffer_size(4 << 20));
    timeval timeout{receive_timeout_ms / 1000, (receive_timeout_ms % 1000) * 1000};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  osc::Endpoint endpoint() const { return socket_.local_endpoint(); }
  void send(std::uint16_t port, const osc::Message& message) { send_bytes(port, osc::encode_message(message).value()); }
  void send_bytes(std::uint16_t port, const osc::Bytes& bytes) {
    boost::system::error_code ignored;
    socket_.send_to(boost::asio::buffer(bytes), {ip::address_v4::loopback(), port}, 0, ignored);
  }
  // How many messages are waiting, read without waiting for more.
  std::size_t drain() {
    std::size_t messages = 0;
    for (;;) {
      const ssize_t n = ::recv(socket_.native_handle(), drain_buffer_.data(), drain_buffer_.size(), MSG_DONTWAIT);
      if (n < 0) return messages;
      auto packet = osc::decode_packet(std::span<const std::uint8_t>(drain_buffer_.data(), static_cast<std::size_t>(n)));
      if (packet && std::holds_alternative<osc::Message>(packet->content)) ++messages;
    }
  }
  // The next message that arrives, or nothing after the timeout.
  std::optional<osc::Message> receive() {
    std::vector<std::uint8_t> buffer(osc::kMaxDatagram);
    // A plain receive: the socket's timeout ends it. Asio's blocking receive
    // takes the timeout's "try again" for a non-blocking socket's and polls
    // on without end, so a receiver that answers nothing held the benchmark.
    const ssize_t n = ::recv(socket_.native_handle(), buffer.data(), buffer.size(), 0);
    if (n < 0) return std::nullopt;
    auto packet = osc::decode_packet(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
    if (!packet) return std::nullopt;
    if (const auto* message = std::get_if<osc::Message>(&packet->content)) return *message;
    return std::nullopt;
  }

 private:
  boost::asio::io_context io_;
  ip::udp::socket socket_;
  std::vector<std::uint8_t> drain_buffer_ = std::vector<std::uint8_t>(osc::kMaxDatagram);
};

// Datagrams the system dropped because the receive buffer of a UDP socket
// on `port` (IPv4 or IPv6) was full, since it was opened: the last column
// of /proc/net/udp.
inline std::uint64_t system_drops(std::uint16_t port) {
  std::uint64_t drops = 0;
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, field;
      fields >> slot >> local;
      const auto colon = local.rfind(':');
      if (colon == std::string::npos || std::stoul(local.substr(colon + 1), nullptr, 16) != port) continue;
      while (fields >> field) {
      }
      drops += std::stoull(field);
    }
  }
  return drops;
}

// Median, 99th percentile and largest of a sample, in its unit.
struct Spread {
  double p50 = 0, p99 = 0, max = 0;
  std::size_t count = 0;
};

inline Spread spread_of(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  auto at = [&](double q) {
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
  };
  return {at(0.5), at(0.99), values.back(), values.size()};
}

inline double micros_since(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The resident size of this process, in megabytes.
inline double resident_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// "load average 1.23 2.34 3.45", for the tables.
inline std::string load_average() {
  std::ifstream loadavg("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  loadavg >> one >> five >> fifteen;
  char text[64];
  std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f", one, five, fifteen);
  return text;
}

}  // namespace osc_bench
