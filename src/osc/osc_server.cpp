#include "osc/osc_server.hpp"

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "logging/log.hpp"
#include "osc/fair_queue.hpp"
#include "osc/osc_codec.hpp"
#include "runtime/channel.hpp"
#include "runtime/close_on_exec.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"

namespace osc {
namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

const logging::Target log_target("orvelle::osc::server");

// The most packets handed to the owner in one call.
constexpr std::size_t kMaxBatch = 256;

// How long the owner should spend on one call: batches shrink while calls
// take longer, so that its other messages (a page's edit, a save) wait for
// one short slice at most, and grow again while calls are quick.
constexpr auto kOwnerSlice = std::chrono::milliseconds(4);

// The most datagrams read in one turn before the forwarder gets its turn.
constexpr std::size_t kDatagramsPerTurn = 64;

// Drops and receive errors are logged at most this often.
constexpr auto kReportInterval = std::chrono::seconds(1);

// Counts events and says when a count is due for the log.
struct ThrottledCount {
  std::uint64_t since_report = 0;
  std::optional<Clock::time_point> last_report;

  // True when the count should be logged now (then call `reported`).
  bool add() {
    ++since_report;
    return !last_report || Clock::now() - *last_report >= kReportInterval;
  }
  std::uint64_t reported() {
    last_report = Clock::now();
    return std::exchange(since_report, 0);
  }
};

}  // namespace

struct ServerClosed::State {
  runtime::Channel<runtime::Unit> signal{0};  // closed with the socket
};

runtime::Task<bool> ServerClosed::wait(std::chrono::steady_clock::duration limit) const {
  if (!state_ || state_->signal.is_closed()) co_return true;
  using namespace asio::experimental::awaitable_operators;
  auto signal = state_->signal;
  auto outcome = co_await (signal.receive() || runtime::sleep_for(limit));
  co_return outcome.index() == 0;
}

bool ServerClosed::is_closed() const { return !state_ || state_->signal.is_closed(); }

struct OscServer::Shared {
  Shared(asio::strand<runtime::Executor> strand_executor, ServerSettings s, ServerOwner o)
      : settings(std::move(s)),
        owner(std::move(o)),
        strand(strand_executor),
        closed(std::make_shared<ServerClosed::State>()),
        socket(strand_executor) {}

  const ServerSettings settings;
  const ServerOwner owner;
  const asio::strand<runtime::Executor> strand;
  const std::shared_ptr<ServerClosed::State> closed;

  // A decoded datagram with the size it came in.
  struct Read {
    InboundPacket packet;
    std::size_t bytes = 0;
  };

  // On the strand only.
  asio::ip::udp::socket socket;
  bool stopping = false;
  ThrottledCount drops;
  ThrottledCount receive_errors;
  // True while the forwarder waits for the doorbell with nothing to await:
  // everything read before has been delivered and answered.
  bool forwarder_idle = false;
  // The packet read last, held back in case it came alone (see take).
  std::optional<Read> held;
  // The answer to a packet the owner took alone but has not finished with,
  // for the forwarder to await before it delivers anything else.
  std::optional<runtime::Task<bool>> unanswered;

  // The queue to the owner: the receive loop appends, the forwarder takes
  // one sender after another and is woken by the doorbell.
  std::mutex queue_mutex;
  FairPacketQueue queue{settings.queue_packets, settings.queue_bytes};
  runtime::Channel<runtime::Unit> doorbell{1};

  std::atomic<std::uint64_t> received{0};
  std::atomic<std::uint64_t> undecodable{0};
  std::atomic<std::uint64_t> dropped{0};

  Endpoint listen_endpoint() const { return {settings.address, settings.port}; }

  // On the strand: closes the socket (which wakes the receive loop) and
  // drops what is queued (which ends the forwarder).
  void stop() {
    if (stopping) return;
    stopping = true;
    boost::system::error_code ignored;
    socket.close(ignored);
    closed->signal.close();
    doorbell.close();
    held.reset();
    unanswered.reset();
    {
      std::lock_guard lock(queue_mutex);
      queue.clear();
    }
    report_drops_now();
  }

  // Up to `most` packets, one sender after another.
  std::vector<InboundPacket> take_batch(std::size_t most) {
    std::lock_guard lock(queue_mutex);
    return queue.take(most);
  }

  void report_drops_now() {
    if (drops.since_report == 0) return;
    const auto count = drops.reported();
    log_target.warn("OSC server on {}: the queue to the show was full; dropped {} packet(s) ({} in all)",
                    endpoint_text(listen_endpoint()), count, dropped.load());
  }

  void count_drops(std::size_t count) {
    if (count == 0) return;
    dropped += count;
    drops.since_report += count - 1;
    if (drops.add()) report_drops_now();
  }

  // One datagram, on the strand. While nothing else waits for the owner it
  // is held back rather than queued: if the socket has nothing more, it came
  // alone and is offered to the owner directly (offer_lone_packet).
  void take(std::span<const std::uint8_t> datagram, const Endpoint& sender) {
    auto decoded = decode_packet(datagram);
    if (!decoded) {
      ++undecodable;
      log_target.debug("Dropped a datagram from {} that is not OSC: {}", endpoint_text(sender), text(decoded.error()));
      return;
    }
    ++received;
    Read read{InboundPacket{std::move(*decoded), sender}, datagram.size()};
    queue_held();
    if (owner.take_alone && forwarder_idle && queue_is_empty()) {
      held = std::move(read);
      return;
    }
    enqueue(std::move(read));
  }

  // The held packet did not come alone after all: it goes first.
  void queue_held() {
    if (held) enqueue(*std::exchange(held, std::nullopt));
  }

  bool queue_is_empty() {
    std::lock_guard lock(queue_mutex);
    return queue.size() == 0;
  }

  void enqueue(Read read) {
    FairPacketQueue::Pushed pushed;
    {
      std::lock_guard lock(queue_mutex);
      pushed = queue.push(std::move(read.packet), read.bytes);
    }
    count_drops(pushed.dropped);
    if (!pushed.queued) return;
    runtime::Unit ring;
    (void)doorbell.try_send(ring);  // already rung when full
  }

  void log_receive_error(const boost::system::error_code& error) {
    if (!receive_errors.add()) return;
    const auto count = receive_errors.reported();
    log_target.error("Error receiving from socket: {} ({} time(s) since the last report)", error.message(), count);
  }

  // Opens and binds the socket; the system's reason when it cannot.
  std::optional<std::string> bind() {
    if (settings.port == 0) return std::string(kPortZeroText);
    boost::system::error_code error;
    socket.open(asio::ip::udp::v4(), error);
    if (!error) {
      runtime::close_on_exec(socket.native_handle());
      boost::system::error_code ignored;  // the system may cap or refuse the size; the default then stays
      socket.set_option(asio::socket_base::receive_buffer_size(settings.socket_receive_buffer), ignored);
      socket.bind(listen_endpoint(), error);
    }
    if (!error) socket.non_blocking(true, error);
    if (!error) return std::nullopt;
    boost::system::error_code ignored;
    socket.close(ignored);
    return error.message();
  }
};

namespace {

// Reads up to `most` datagrams that are ready, without waiting; true when
// more may be ready.
bool drain_socket(OscServer::Shared& s, std::vector<std::uint8_t>& buffer, std::size_t most) {
  for (std::size_t read = 0; read < most; ++read) {
    if (s.stopping) return false;
    Endpoint sender;
    boost::system::error_code error;
    const std::size_t n = s.socket.receive_from(asio::buffer(buffer), sender, 0, error);
    if (error == asio::error::would_block || error == asio::error::try_again) return false;
    if (error) {
      s.log_receive_error(error);
      return false;
    }
    s.take(std::span<const std::uint8_t>(buffer.data(), n), sender);
  }
  return true;
}

// The held packet came alone: an idle owner handles it here, on the
// thread that read it, with no other thread to wake; a busy one gets it
// through the queue. Either way this goes on reading without waiting for
// the owner: an answer still to come is left to the forwarder.
void offer_lone_packet(OscServer::Shared& s) {
  OscServer::Shared::Read lone = *std::exchange(s.held, std::nullopt);
  std::optional<TakenAlone> taken = s.owner.take_alone(lone.packet);
  if (!taken) {
    s.enqueue(std::move(lone));
  } else if (const bool* owner_alive = std::get_if<bool>(&*taken)) {
    if (!*owner_alive) s.stop();
  } else {
    s.unanswered = std::move(std::get<runtime::Task<bool>>(*taken));
    s.forwarder_idle = false;
    runtime::Unit ring;
    (void)s.doorbell.try_send(ring);
  }
}

runtime::Task<void> receive_loop(std::shared_ptr<OscServer::Shared> s) {
  if (s->stopping) co_return;
  if (auto failure = s->bind()) {
    s->closed->signal.close();
    co_await s->owner.report_status(OscServerActiveStatus::bind_failed(std::move(*failure)));
    co_return;
  }
  log_target.info("Listening on {}", endpoint_text(s->listen_endpoint()));
  co_await s->owner.report_status(OscServerActiveStatus::listening());
  std::vector<std::uint8_t> buffer(kMaxDatagram);
  while (!s->stopping) {
    auto [error] = co_await s->socket.async_wait(asio::socket_base::wait_read, asio::as_tuple(asio::use_awaitable));
    if (s->stopping) break;
    if (error) {
      s->log_receive_error(error);
      co_await runtime::sleep_for(std::chrono::milliseconds(1));  // never spin on a lasting error
      continue;
    }
    // The forwarder shares this strand: a flood is read in turns with it.
    for (;;) {
      const bool more = drain_socket(*s, buffer, kDatagramsPerTurn);
      if (!more) break;
      s->queue_held();
      co_await asio::post(s->strand, asio::use_awaitable);
    }
    if (s->held && !s->stopping) offer_lone_packet(*s);
  }
  co_await s->owner.report_status(OscServerActiveStatus::stopped());
}

// The batch size after a call of `took` for `taken` packets of a batch of `size`.
std::size_t next_batch_size(std::size_t size, std::size_t taken, Clock::duration took) {
  if (took > kOwnerSlice) return std::max<std::size_t>(1, taken / 2);
  if (took < kOwnerSlice / 2 && taken == size) return std::min(kMaxBatch, size * 2);
  return size;
}

// Hands what is queued to the owner in batches, one sender after another:
// one call for many packets when they come faster than the owner takes
// them, each call sized to a short slice of the owner's time.
runtime::Task<void> forward_loop(std::shared_ptr<OscServer::Shared> s) {
  std::size_t batch_size = kMaxBatch;
  for (;;) {
    s->forwarder_idle = true;
    auto rung = co_await s->doorbell.receive();
    s->forwarder_idle = false;
    if (!rung) co_return;
    // A packet the owner took alone is answered before anything after it.
    if (s->unanswered) {
      auto answer = std::move(*std::exchange(s->unanswered, std::nullopt));
      const bool owner_alive = co_await std::move(answer);
      if (!owner_alive) {
        asio::post(s->strand, [s] { s->stop(); });
        co_return;
      }
    }
    for (;;) {
      auto batch = s->take_batch(batch_size);
      if (batch.empty()) break;
      const std::size_t taken = batch.size();
      const auto start = Clock::now();
      const bool owner_alive = co_await s->owner.deliver(std::move(batch));
      if (!owner_alive) {
        asio::post(s->strand, [s] { s->stop(); });
        co_return;
      }
      batch_size = next_batch_size(batch_size, taken, Clock::now() - start);
    }
  }
}

}  // namespace

OscServer OscServer::start(runtime::Executor executor, ServerSettings settings, ServerOwner owner) {
  auto strand = asio::make_strand(executor);
  auto shared = std::make_shared<Shared>(strand, std::move(settings), std::move(owner));
  runtime::CancellationSource source;
  source.token().on_cancel([weak = std::weak_ptr<Shared>(shared)] {
    if (auto s = weak.lock()) asio::post(s->strand, [s] { s->stop(); });
  });
  runtime::spawn(strand, receive_loop(shared), "osc server");
  // On the receiving strand: the doorbell wakes the forwarder on the thread
  // that read the packet, with no other thread to wake on the way.
  runtime::spawn(strand, forward_loop(shared), "osc server forwarder");
  return OscServer(runtime::DropGuard(std::move(source)), std::move(shared));
}

ServerCounters OscServer::counters() const {
  return {shared_->received.load(), shared_->undecodable.load(), shared_->dropped.load()};
}

ServerClosed OscServer::closed() const { return ServerClosed(shared_->closed); }

std::string endpoint_text(const Endpoint& endpoint) {
  const auto address = endpoint.address();
  const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  return host + ":" + std::to_string(endpoint.port());
}

}  // namespace osc
