#pragma once
// Helpers of the OSC tests: byte literals, outside programs (the liblo tools
// and Python's liblo binding are the real peers), free loopback ports and
// waiting for something another thread does.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "osc/osc_packet.hpp"

namespace osc::testing_support {

inline Bytes hex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

// What a shell command writes to standard output, as bytes.
inline Bytes command_output_bytes(const std::string& command) {
  Bytes out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<std::uint8_t, 4096> chunk;
  while (const std::size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  pclose(pipe);
  return out;
}

inline std::string command_output(const std::string& command) {
  const Bytes bytes = command_output_bytes(command);
  return std::string(bytes.begin(), bytes.end());
}

// A UDP port on 127.0.0.1 that nobody used a moment ago.
inline std::uint16_t free_udp_port() {
  boost::asio::io_context io;
  boost::asio::ip::udp::socket socket(io, {boost::asio::ip::address_v4::loopback(), 0});
  return socket.local_endpoint().port();
}

// Whether something has bound this loopback UDP port.
inline bool udp_port_taken(std::uint16_t port) {
  boost::asio::io_context io;
  boost::asio::ip::udp::socket probe(io);
  boost::system::error_code error;
  probe.open(boost::asio::ip::udp::v4(), error);
  probe.bind({boost::asio::ip::address_v4::loopback(), port}, error);
  return error == boost::asio::error::address_in_use;
}

// A program started by this test, its standard output read through a pipe;
// stopped (by its own process id) when the object goes.
class Subprocess {
 public:
  explicit Subprocess(const std::string& command) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
  }
  ~Subprocess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ != nullptr) fclose(out_);
  }
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  // The next line without its line end; empty at the end of the output.
  std::string next_line() {
    char line[4096];
    if (out_ == nullptr || fgets(line, sizeof line, out_) == nullptr) return {};
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

// Waits until `done()` holds, or the limit passes; true when it held.
class Waiter {
 public:
  template <class F>
  void change(F&& f) {
    {
      std::lock_guard lock(mutex_);
      f();
    }
    changed_.notify_all();
  }
  template <class P>
  bool wait_for(P&& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, std::forward<P>(done));
  }
  std::mutex& mutex() { return mutex_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace osc::testing_support
