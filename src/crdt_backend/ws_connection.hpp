#pragma once
// One collaboration WebSocket connection (Boost.Beast over TCP) on a strand
// of its own. Every operation must be awaited from a task running on
// `executor()`; at most one read and one write are in flight at a time (the
// receive loop reads, the send task writes). Reads come back as events
// rather than errors. Keep-alive pings detect a peer that went silent: a
// connection that hears nothing for `idle_timeout` ends as lost.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "crdt_backend/ws_message.hpp"
#include "runtime/channel.hpp"
#include "runtime/task.hpp"

namespace crdt_backend {

using runtime::Task;
using Clock = std::chrono::steady_clock;

struct Incoming {
  enum class Kind {
    Text,
    Binary,
    Closed,    // the peer's close message; `text` holds its reason, if any
    Ended,     // the connection ended without a close message
    Failed,    // the connection failed; `text` holds the error
    TimedOut,  // a deadline of ours ran out first
  };
  Kind kind = Kind::Ended;
  std::string text;
  std::vector<std::uint8_t> bytes;
};

class WsConnection : public std::enable_shared_from_this<WsConnection> {
 public:
  using Stream = boost::beast::websocket::stream<boost::beast::tcp_stream>;

  static std::shared_ptr<WsConnection> create(Stream stream, Clock::duration idle_timeout);

  runtime::Executor executor() { return stream_.get_executor(); }
  std::string remote_address() const { return remote_address_; }
  void set_read_limit(std::size_t bytes) { stream_.read_message_max(bytes); }

  Task<Incoming> read();
  // Starts reading the next message now, in a task of its own, unless such a
  // read already runs: while this side has nothing to ask of the peer it
  // still answers the peer's pings, keeps its own keep-alive satisfied and
  // hears the peer leave. The next `read` takes what it read.
  void read_ahead();
  // Completes once the read `read_ahead` started has ended (at once when
  // none runs); what it read stays for the next `read`.
  Task<void> read_ahead_ended();
  // Ends with TimedOut when no message came within `limit`; the connection
  // is then closed with `reason` (none: a close without a status code).
  Task<Incoming> read_within(Clock::duration limit, std::string reason = {});
  // Keeps the keep-alive's timer from running out before half the idle
  // limit after `deadline`, for a wait whose own limit ends in a close at
  // `deadline`; `resume_keep_alive` restores the usual limit. Both apply from
  // the next read on. A timer that runs out just as a close begins is taken
  // by the stream for a close handshake that timed out: it cuts the socket
  // before the peer has answered the close, and the peer may never read why.
  void defer_keep_alive(Clock::time_point deadline);
  void resume_keep_alive();
  // The message must outlive the write: callers pass a named value.
  // False when the message could not be written (`last_error()` says why);
  // a write that does not finish within a limit that grows with its size
  // tears the connection down.
  Task<bool> write(const WsMessage& message);
  // Sends a close message: without a status code when `reason` is empty,
  // otherwise with the normal code and the reason for the peer to show.
  // The error text on failure, empty on success.
  Task<std::string> close(std::string reason = {});
  // Closes the socket at once; pending operations end.
  void tear_down();

  // This side sent a close message (and why), e.g. after falling behind.
  bool closed_by_us() const { return closing_; }
  const std::string& our_close_reason() const { return our_close_reason_; }
  const std::string& last_error() const { return last_error_; }

 private:
  WsConnection(Stream stream, Clock::duration idle_timeout);
  Task<Incoming> read_now();
  static Task<void> run_read_ahead(std::shared_ptr<WsConnection> self, std::shared_ptr<runtime::Channel<runtime::Unit>> done);
  Stream stream_;
  // The read-ahead's result, and a channel it closes when it has one.
  std::optional<Incoming> ahead_;
  std::shared_ptr<runtime::Channel<runtime::Unit>> ahead_done_;
  std::string remote_address_;
  Clock::duration idle_timeout_;
  bool closing_ = false;
  std::string our_close_reason_;
  std::string last_error_;
};

// The keep-alive and handshake limits both sides set on their streams.
void apply_collaboration_timeouts(WsConnection::Stream& stream, Clock::duration idle_timeout);

// What the peer's close reason says, for users: empty reasons stay empty.
std::string close_reason_text(const WsConnection::Stream& stream);

}  // namespace crdt_backend
