/*
 * Runs reads, writes and closes on one WebSocket stream and reports their outcomes as values.
 * `read` hands over the result of an earlier `read_ahead` if one was started, and otherwise goes
 * through `read_now` to the stream. Two timers bound the waiting: `read_within` closes the
 * connection when its limit passes, and `write` tears the socket down when it stalls. Both ways of
 * closing share `closing_`, so at most one close handshake is started.
 */
#include "crdt_backend/ws_connection.hpp"

#include <algorithm>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/error.hpp>

#include "runtime/spawn.hpp"

namespace crdt_backend {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// The close handshake (and the upgrade) get this long before the socket
// is torn down regardless.
constexpr auto kHandshakeTimeout = std::chrono::seconds(20);
// A write must make headway: 30 s, plus one second per MiB it carries.
constexpr auto kWriteBaseLimit = std::chrono::seconds(30);
constexpr std::size_t kWriteBytesPerSecond = 1024 * 1024;
// Larger pieces on the wire than the default, for the PDF and snapshots.
constexpr std::size_t kWriteBufferBytes = 64 * 1024;
// A close reason must fit a control frame (125 bytes with the code).
constexpr std::size_t kMaxCloseReason = 123;

std::string endpoint_text(const asio::ip::tcp::socket& socket) {
  beast::error_code error;
  const auto endpoint = socket.remote_endpoint(error);
  if (error) return "unknown";
  return endpoint.address().to_string();
}

// The division drops fractions of a MiB: 5 MiB get 35 s, while anything below 1 MiB gets the base
// 30 s.
Clock::duration write_limit(std::size_t bytes) {
  return kWriteBaseLimit + std::chrono::seconds(bytes / kWriteBytesPerSecond);
}

}  // namespace

void apply_collaboration_timeouts(WsConnection::Stream& stream, Clock::duration idle_timeout) {
  websocket::stream_base::timeout limits{};
  limits.handshake_timeout = kHandshakeTimeout;
  limits.idle_timeout = idle_timeout;
  // With pings on, a quiet but living peer answers before `idle_timeout` runs out and so is not
  // cut off.
  limits.keep_alive_pings = true;
  stream.set_option(limits);
}

std::string close_reason_text(const WsConnection::Stream& stream) {
  const auto& reason = stream.reason().reason;
  return std::string(reason.data(), reason.size());
}

// The constructor is private, so `std::make_shared` cannot reach it. A `shared_ptr` must own the
// object because `read_ahead` and `read_within` call `shared_from_this`.
std::shared_ptr<WsConnection> WsConnection::create(Stream stream, Clock::duration idle_timeout) {
  return std::shared_ptr<WsConnection>(new WsConnection(std::move(stream), idle_timeout));
}

WsConnection::WsConnection(Stream stream, Clock::duration idle_timeout)
    : stream_(std::move(stream)), idle_timeout_(idle_timeout) {
  auto& socket = beast::get_lowest_layer(stream_).socket();
  beast::error_code ignored;
  socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  // Kept as text now, because a closed socket can no longer name its peer.
  remote_address_ = endpoint_text(socket);
  apply_collaboration_timeouts(stream_, idle_timeout);
  stream_.write_buffer_bytes(kWriteBufferBytes);
}

Task<Incoming> WsConnection::read() {
  if (ahead_done_) {
    // `ahead_done_` is reset only after the wait, so a read cancelled here leaves the result for
    // the next one.
    co_await read_ahead_ended();
    ahead_done_.reset();
    Incoming in = std::move(*ahead_);
    ahead_.reset();
    co_return in;
  }
  co_return co_await read_now();
}

void WsConnection::read_ahead() {
  // Set from the start of a read-ahead until `read` takes its result, so a second call cannot
  // start another read or overwrite an untaken message.
  if (ahead_done_) return;
  ahead_done_ = std::make_shared<runtime::Channel<runtime::Unit>>(1);
  runtime::spawn(executor(), run_read_ahead(shared_from_this(), ahead_done_), "collaboration read ahead");
}

// Holding `self` keeps the connection alive while the read is pending. The result is stored before
// the channel closes, so whoever wakes finds `ahead_` filled.
Task<void> WsConnection::run_read_ahead(std::shared_ptr<WsConnection> self,
                                        std::shared_ptr<runtime::Channel<runtime::Unit>> done) {
  self->ahead_ = co_await self->read_now();
  done->close();
}

Task<void> WsConnection::read_ahead_ended() {
  // Nothing is ever sent: the channel only closes, so a wait cancelled
  // half way loses nothing.
  if (auto done = ahead_done_) (void)co_await done->receive();
}

// The read completes with a whole message, so one `Incoming` is one message. Errors come back as
// kinds, and the order of the checks matters: a received close message wins over the socket error
// that may follow it.
Task<Incoming> WsConnection::read_now() {
  beast::flat_buffer buffer;
  auto [error, size] = co_await stream_.async_read(buffer, asio::as_tuple(asio::use_awaitable));
  Incoming in;
  if (!error) {
    const auto data = buffer.cdata();
    const auto* begin = static_cast<const std::uint8_t*>(data.data());
    if (stream_.got_text()) {
      in.kind = Incoming::Kind::Text;
      in.text.assign(reinterpret_cast<const char*>(begin), data.size());
    } else {
      in.kind = Incoming::Kind::Binary;
      in.bytes.assign(begin, begin + data.size());
    }
  } else if (error == websocket::error::closed || stream_.reason().code != websocket::close_code::none) {
    // Once the peer's close message is in, the connection ended with it,
    // even when the socket then failed before the close handshake was done.
    in.kind = Incoming::Kind::Closed;
    in.text = close_reason_text(stream_);
  } else if (error == asio::error::eof || error == asio::error::connection_reset) {
    in.kind = Incoming::Kind::Ended;
  } else {
    in.kind = Incoming::Kind::Failed;
    in.text = error == beast::error::timeout ? "no answer to keep-alive pings" : error.message();
  }
  co_return in;
}

Task<Incoming> WsConnection::read_within(Clock::duration limit, std::string reason) {
  // Shared with the timer handler, which can run after this coroutine's frame is gone.
  auto expired = std::make_shared<bool>(false);
  asio::steady_timer deadline(stream_.get_executor(), limit);
  deadline.async_wait([self = shared_from_this(), expired, reason = std::move(reason)](beast::error_code error) {
    // Cancelling the timer ends the wait with an error, which means the read finished first.
    if (error) return;
    *expired = true;
    // A close may run beside the pending read, which then ends.
    if (std::exchange(self->closing_, true)) return self->tear_down();
    // Keeps the full reason, while the close frame carries at most its first 123 bytes.
    self->our_close_reason_ = reason;
    websocket::close_reason why{};
    if (!reason.empty()) why = websocket::close_reason(websocket::close_code::normal, reason.substr(0, kMaxCloseReason));
    self->stream_.async_close(why, [self](beast::error_code failed) {
      if (failed) self->tear_down();
    });
  });
  Incoming in = co_await read();
  deadline.cancel();
  // The flag decides, not the read's own result: once the deadline has started the close, even a
  // message that still got in is reported as TimedOut.
  if (*expired) {
    Incoming timed_out;
    timed_out.kind = Incoming::Kind::TimedOut;
    co_return timed_out;
  }
  co_return in;
}

// With 60 s to wait and an idle limit of 30 s the stream gets 150 s, so its first ping is due at
// 75 s, 15 s past the deadline. A deadline already past counts as a wait of zero, which leaves the
// usual limit.
void WsConnection::defer_keep_alive(Clock::time_point deadline) {
  const Clock::duration wait = std::max<Clock::duration>(deadline - Clock::now(), Clock::duration::zero());
  // The first ping falls due half the idle limit after the start of a read.
  apply_collaboration_timeouts(stream_, 2 * wait + idle_timeout_);
}

void WsConnection::resume_keep_alive() { apply_collaboration_timeouts(stream_, idle_timeout_); }

// `payload` only points into `message`, hence the rule that the message outlives the write. A
// binary message must have `bytes` set, as it is dereferenced unchecked.
Task<bool> WsConnection::write(const WsMessage& message) {
  const bool text = message.kind == WsMessage::Kind::Text;
  const asio::const_buffer payload = text ? asio::buffer(message.text) : asio::buffer(*message.bytes);
  asio::steady_timer watchdog(stream_.get_executor(), write_limit(payload.size()));
  // A weak pointer, so a waiting watchdog does not prolong the connection's life.
  watchdog.async_wait([weak = weak_from_this()](beast::error_code error) {
    if (error) return;
    if (auto self = weak.lock()) self->tear_down();
  });
  // The stream keeps this setting between messages, so it is set anew before each write.
  stream_.text(text);
  auto [error, written] = co_await stream_.async_write(payload, asio::as_tuple(asio::use_awaitable));
  watchdog.cancel();
  if (error) last_error_ = error.message();
  co_return !error;
}

Task<std::string> WsConnection::close(std::string reason) {
  // A later call returns an empty text at once, without waiting for the close already under way.
  if (std::exchange(closing_, true)) co_return std::string();
  our_close_reason_ = reason;
  websocket::close_reason why{};
  if (!reason.empty()) why = websocket::close_reason(websocket::close_code::normal, reason.substr(0, kMaxCloseReason));
  auto [error] = co_await stream_.async_close(why, asio::as_tuple(asio::use_awaitable));
  if (error) {
    // Without a completed handshake the socket could stay open, so it is closed here and a pending
    // read ends.
    tear_down();
    co_return error.message();
  }
  co_return std::string();
}

// Errors are ignored, so this may be called again on a socket already closed. It leaves `closing_`
// alone: a connection cut by the watchdog does not count as closed by this side.
void WsConnection::tear_down() {
  auto& socket = beast::get_lowest_layer(stream_).socket();
  beast::error_code ignored;
  socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

}  // namespace crdt_backend
