// A flooding OSC sender for the benchmarks: from one connected UDP socket it
// sends "/orvelle/go" with a sequence number and "/orvelle/version" in
// turn, paced to a target rate, in batches of one system call each
// (sendmmsg), for a given time; with "version" last, only "/orvelle/version"
// (no control behaviour reaches the script page). It prints "<datagrams
// sent> <seconds>" on standard output, and the rate reached on standard
// error.
//
//   osc_flood_sender <ipv4 address> <port> <datagrams per second> <seconds> [version]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One system call's worth; also how far a sender behind its pace catches up
// at once, so that it still stops on time.
constexpr std::size_t kBatch = 64;

// "/orvelle/go" with one int (the sequence number at kGoSequence) and
// "/orvelle/version" without arguments, as OSC encodes them.
constexpr std::size_t kGoSequence = 16;
std::array<unsigned char, 20> go_message() {
  std::array<unsigned char, 20> out{};
  std::memcpy(out.data(), "/orvelle/go\0,i\0\0", 16);
  return out;
}
constexpr unsigned char kVersion[] = "/orvelle/version\0\0\0\0,\0\0\0";
constexpr std::size_t kVersionSize = sizeof kVersion - 1;  // without the literal's own zero
static_assert(kVersionSize == 24);

void put_sequence(unsigned char* at, std::uint32_t sequence) {
  const std::uint32_t big_endian = htonl(sequence);
  std::memcpy(at, &big_endian, sizeof big_endian);
}

int connected_socket(const char* address, int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  const int buffer = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, address, &to.sin_addr) != 1 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends `count` datagrams from `first` on; answers how many left. A refused
// or full send (nobody listening yet, a full buffer) counts as not sent.
using GoMessages = std::array<std::array<unsigned char, 20>, kBatch>;
std::size_t send_batch(int fd, GoMessages& gos, bool with_go, std::uint64_t first, std::size_t count) {
  std::array<iovec, kBatch> parts{};
  std::array<mmsghdr, kBatch> messages{};
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t sequence = first + i;
    if (with_go && sequence % 2 == 0) {
      put_sequence(gos[i].data() + kGoSequence, static_cast<std::uint32_t>(sequence));
      parts[i] = {gos[i].data(), gos[i].size()};
    } else {
      parts[i] = {const_cast<unsigned char*>(kVersion), kVersionSize};
    }
    messages[i].msg_hdr.msg_iov = &parts[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  const int sent = sendmmsg(fd, messages.data(), static_cast<unsigned>(count), 0);
  return sent > 0 ? static_cast<std::size_t>(sent) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool with_go = argc == 5;
  if (argc != 5 && !(argc == 6 && std::strcmp(argv[5], "version") == 0)) {
    std::fprintf(stderr, "usage: %s <ipv4 address> <port> <datagrams per second> <seconds> [version]\n", argv[0]);
    return 2;
  }
  const double rate = std::atof(argv[3]);
  const double seconds = std::atof(argv[4]);
  const int fd = connected_socket(argv[1], std::atoi(argv[2]));
  if (fd < 0 || rate <= 0 || seconds <= 0) {
    std::fprintf(stderr, "cannot send to %s:%s\n", argv[1], argv[2]);
    return 1;
  }
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  GoMessages gos;
  gos.fill(go_message());
  std::uint64_t sent = 0;
  std::uint64_t attempted = 0;
  for (auto now = start; now < end; now = Clock::now()) {
    const double elapsed = std::chrono::duration<double>(now - start).count();
    const auto due = static_cast<std::uint64_t>(elapsed * rate);
    if (due <= attempted) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      continue;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(due - attempted, kBatch));
    sent += send_batch(fd, gos, with_go, attempted, count);
    attempted += count;
  }
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  close(fd);
  std::printf("%llu %.3f\n", static_cast<unsigned long long>(sent), took);
  std::fprintf(stderr, "sent %llu datagrams in %.1f s: %.0f/s (target %.0f/s)\n", static_cast<unsigned long long>(sent), took,
               static_cast<double>(sent) / took, rate);
  return 0;
}
