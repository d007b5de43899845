// The command socket (docs/bridge.md): a Boost.Beast WebSocket server on
// 127.0.0.1, on its own thread. A connection must come from our origin and
// name a webview's secret as its first message; after that each request
// (a framed header and body) runs on the main thread like a scheme request,
// and its answer goes back framed the same way.
#include "platform/socket_bridge.hpp"

#include <deque>
#include <map>
#include <memory>
#include <thread>

#include <sodium.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "commands/bridge_codec.hpp"
#include "logging/stage_marks.hpp"
#include "platform/shell.hpp"
#include "platform/socket_frames.hpp"
#include "platform/socket_peers.hpp"
#include "runtime/close_on_exec.hpp"

namespace platform {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Before a connection has shown a secret it may hold little: any local
// process can connect, and a flood of such connections must not take the
// descriptors, memory or time the application needs for its own work.
constexpr auto kAuthTimeout = std::chrono::seconds(5);
constexpr size_t kMaxUpgradeHeader = 8 * 1024;
constexpr size_t kMaxSecretMessage = 256;
constexpr int kMaxPendingConnections = 16;
constexpr auto kAcceptBackoff = std::chrono::milliseconds(100);

// Names a connection that other connections of the same page may ask to
// carry part of their answers; it proves nothing, the secret does.
std::string random_token() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

// Counted events (event_bus.hpp) that the page of `label` carried out, or
// that were lost with a connection.
void report_carried_out(const std::string& label, uint64_t count) {
  if (count > 0 && shell().options.events) shell().options.events->carried_out(label, size_t(count));
}

class Session;

struct Server {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer accept_pause{io};
  int pending = 0;  // connections that have not shown a secret yet; io thread only
  std::deque<std::weak_ptr<Session>> pending_order;  // oldest first; io thread only
  SocketPeers peers;
  std::map<uint64_t, std::vector<std::weak_ptr<Session>>> sessions;  // by peer; io thread only
  std::map<std::string, std::weak_ptr<Session>> lanes;                // by lane token; io thread only
  std::thread thread;
  uint16_t port = 0;

  ~Server() {
    io.stop();
    if (thread.joinable()) thread.join();
  }
};

Server& server();

class Session : public std::enable_shared_from_this<Session> {
 public:
  explicit Session(tcp::socket socket) : ws_(std::move(socket)), auth_timer_(ws_.get_executor()) {
    ++server().pending;
  }
  ~Session() { leave_pending(); }

  void start() {
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true));
    runtime::close_on_exec(beast::get_lowest_layer(ws_).socket().native_handle());
    beast::get_lowest_layer(ws_).expires_after(kAuthTimeout);
    upgrade_.header_limit(kMaxUpgradeHeader);
    upgrade_.body_limit(0);
    http::async_read(beast::get_lowest_layer(ws_), buffer_, upgrade_,
                     [self = shared_from_this()](beast::error_code error, size_t) { self->on_upgrade_request(error); });
  }

  // The messages of one answer go out back to back, never between another's;
  // a long one is shared with the assisting connection the request named,
  // whose share is queued at the same moment, so that both connections carry
  // their shares in the same order.
  void answer(uint64_t call, commands::EncodedReply reply, const std::string& assist) {
    if (closed_) return;  // nobody left to hear it; a helper's share would be stranded
    std::shared_ptr<Session> helper;
    if (auto lane = server().lanes.find(assist); !assist.empty() && lane != server().lanes.end())
      helper = lane->second.lock();
    const uint64_t length = body_length(reply);
    const bool shared = helper && helper.get() != this && helper->peer_ == peer_ && !helper->closed_ &&
                        length >= kAssistMinimum;
    auto framed = frame_answer(call, std::move(reply), shared ? length / 2 : 0);
    queue(framed, framed->messages);
    if (shared) helper->queue(framed, framed->assist_messages);
  }

  // `written_mark` names the moment the last message is written, for the
  // benchmarks' stage marks.
  void queue(const std::shared_ptr<const FramedAnswer>& framed,
             const std::vector<std::vector<std::span<const uint8_t>>>& messages, const char* written_mark = nullptr) {
    for (const auto& message : messages) {
      std::vector<asio::const_buffer> buffers;
      for (const auto& piece : message) buffers.emplace_back(piece.data(), piece.size());
      outbox_.push_back({false, framed, std::move(buffers), nullptr, 0});
    }
    if (written_mark && !messages.empty()) {
      outbox_.back().written_mark = written_mark;
      outbox_.back().marked_bytes = framed->length;
    }
    write_next();
  }

  // An event for the page; a counted one stays the page's to report until
  // it says it carried it out, or the connection closes with it.
  void queue_event(const std::shared_ptr<const FramedAnswer>& framed, bool counted) {
    if (counted) ++counted_sent_;
    queue(framed, framed->messages, "socket: event written");
    if (closed_) settle_counted();
  }

  bool is_pending() const { return pending_; }
  bool is_open() const { return !closed_; }
  // Whether it asked, from our origin, to become a WebSocket: what a page
  // does at once, and an idle connection never does.
  bool is_upgraded() const { return upgraded_; }
  // The page's own connection (the assisting one carries no requests).
  bool carries_requests() const { return carries_requests_ && !closed_; }

  void close() {
    if (closed_) return;
    closed_ = true;
    leave_pending();
    settle_counted();
    if (!lane_token_.empty()) server().lanes.erase(lane_token_);
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).close();
  }

 private:
  // Only pages of our own origin may connect; anything else is refused
  // before the upgrade.
  void on_upgrade_request(beast::error_code error) {
    if (error) return close();
    const auto& request = upgrade_.get();
    if (!websocket::is_upgrade(request) || request[http::field::origin] != kOrigin) return refuse_upgrade();
    upgraded_ = true;
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(kMaxSecretMessage);
    ws_.auto_fragment(false);
    auth_timer_.expires_after(kAuthTimeout);
    auth_timer_.async_wait([weak = weak_from_this()](beast::error_code error) {
      if (auto self = weak.lock(); self && !error && !self->peer_) self->close();
    });
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
      if (error) return self->close();
      self->read_next();
    });
  }

  void refuse_upgrade() {
    auto response = std::make_shared<http::response<http::empty_body>>(http::status::forbidden, 11);
    response->keep_alive(false);
    http::async_write(beast::get_lowest_layer(ws_), *response,
                      [self = shared_from_this(), response](beast::error_code, size_t) { self->close(); });
  }

  void read_next() {
    ws_.async_read(incoming_, [self = shared_from_this()](beast::error_code error, size_t) {
      if (error) return self->close();
      self->on_message();
    });
  }

  void on_message() {
    const auto data = incoming_.cdata();
    const std::string_view message(static_cast<const char*>(data.data()), data.size());
    const bool ok = peer_ ? take_request_part(message) : authenticate(message);
    incoming_.consume(incoming_.size());
    if (!ok) return close();
    read_next();
  }

  // The first message is the webview's secret, as text.
  bool authenticate(std::string_view message) {
    if (!ws_.got_text()) return false;
    peer_ = server().peers.peer_with(message);
    if (!peer_) return false;
    label_ = server().peers.label_of(*peer_);
    auth_timer_.cancel();
    leave_pending();
    ws_.read_message_max(kMaxSocketMessage);
    auto& sessions = server().sessions[*peer_];
    std::erase_if(sessions, [](const std::weak_ptr<Session>& session) { return session.expired(); });
    sessions.push_back(weak_from_this());
    lane_token_ = random_token();
    server().lanes[lane_token_] = weak_from_this();
    send_text(std::string(kSocketReady) + " " + lane_token_);
    return true;
  }

  bool take_request_part(std::string_view message) {
    if (ws_.got_text()) return false;
    switch (assembler_.take(std::span(reinterpret_cast<const uint8_t*>(message.data()), message.size()))) {
      case RequestAssembler::Step::Violation: return false;
      case RequestAssembler::Step::NeedMore: return true;
      case RequestAssembler::Step::Carried: return take_carried(assembler_.carried());
      case RequestAssembler::Step::Complete: {
        carries_requests_ = true;
        SocketRequest request = assembler_.finished();
        logging::mark_stage("socket: request received", request.body.size());
        run(std::move(request));
      }
        return true;
    }
    return false;
  }

  // On the main thread, like a scheme request; the answer comes back here.
  void run(SocketRequest request) {
    run_on_main_thread([self = shared_from_this(), peer = *peer_, request = std::move(request)]() mutable {
      WebKitWebView* view = server().peers.view_of(peer);
      if (!view) return asio::post(self->ws_.get_executor(), [self] { self->close(); });
      commands::Resolver resolve = [self, call = request.call, assist = request.assist](commands::CommandReply reply) {
        auto encoded = std::make_shared<commands::EncodedReply>(commands::encode_reply(std::move(reply)));
        asio::post(self->ws_.get_executor(),
                   [self, call, assist, encoded] { self->answer(call, std::move(*encoded), assist); });
      };
      util::Expected<commands::Bytes, std::string> body = std::move(request.body);
      if (request.too_large) body = util::unexpected(std::string(kRequestTooLargeText));
      run_page_command(view, request.command, request.content_type, std::move(body), std::move(resolve));
    });
  }

  // The page's count of counted events carried out on this connection; it
  // cannot have carried out more than it was sent.
  bool take_carried(uint64_t carried) {
    if (carried > counted_sent_) return false;
    report_carried_out(label_, carried - counted_carried_);
    counted_carried_ = carried;
    return true;
  }

  // What was sent and not reported will never be: it is off the page's books.
  void settle_counted() {
    report_carried_out(label_, counted_sent_ - counted_carried_);
    counted_carried_ = counted_sent_;
  }

  void send_text(std::string text) {
    auto owned = std::make_shared<std::string>(std::move(text));
    outbox_.push_back({true, owned, {asio::buffer(*owned)}, nullptr, 0});
    write_next();
  }

  struct Outgoing {
    bool text;
    std::shared_ptr<const void> owner;  // keeps the bytes alive until written
    std::vector<asio::const_buffer> buffers;
    const char* written_mark;
    uint64_t marked_bytes;
  };

  void write_next() {
    if (writing_ || outbox_.empty() || closed_) return;
    writing_ = true;
    ws_.text(outbox_.front().text);
    ws_.async_write(outbox_.front().buffers, [self = shared_from_this()](beast::error_code error, size_t) {
      self->writing_ = false;
      if (const char* mark = self->outbox_.front().written_mark) logging::mark_stage(mark, self->outbox_.front().marked_bytes);
      self->outbox_.pop_front();
      if (error) return self->close();
      self->write_next();
    });
  }

  void leave_pending() {
    if (!pending_) return;
    pending_ = false;
    --server().pending;
  }

  websocket::stream<beast::tcp_stream> ws_;
  bool pending_ = true;
  bool upgraded_ = false;
  asio::steady_timer auth_timer_;
  beast::flat_buffer buffer_;
  http::request_parser<http::empty_body> upgrade_;
  beast::flat_buffer incoming_;
  std::optional<uint64_t> peer_;
  std::string label_;
  std::string lane_token_;
  uint64_t counted_sent_ = 0;     // counted events queued on this connection
  uint64_t counted_carried_ = 0;  // of them, reported carried out or settled
  RequestAssembler assembler_;
  std::deque<Outgoing> outbox_;
  bool writing_ = false;
  bool closed_ = false;
  bool carries_requests_ = false;
};

// At the pending limit the oldest connection that has not shown a secret
// makes room: a page connects and shows its secret within milliseconds, so
// idle connections held open by someone else cannot keep it out. Those that
// have not even asked to become a WebSocket go first: a flood of bare
// connections never pushes out a page that is showing its secret (a page
// pushed out all the same connects again later).
void make_room_for_one_more() {
  auto& order = server().pending_order;
  std::erase_if(order, [](const std::weak_ptr<Session>& session) {
    auto alive = session.lock();
    return !alive || !alive->is_pending();
  });
  for (const bool upgraded : {false, true}) {
    for (auto it = order.begin(); server().pending >= kMaxPendingConnections && it != order.end();) {
      auto session = it->lock();
      if (session && session->is_upgraded() != upgraded) {
        ++it;
        continue;
      }
      it = order.erase(it);
      if (session) session->close();
    }
  }
}

// A failed accept (no descriptor left, say) pauses accepting instead of
// spinning.
void accept_next() {
  server().acceptor.async_accept([](beast::error_code error, tcp::socket socket) {
    if (!server().acceptor.is_open()) return;
    if (error) {
      server().accept_pause.expires_after(kAcceptBackoff);
      server().accept_pause.async_wait([](beast::error_code) { accept_next(); });
      return;
    }
    make_room_for_one_more();
    auto session = std::make_shared<Session>(std::move(socket));
    server().pending_order.push_back(session);
    session->start();
    accept_next();
  });
}

void close_sessions_of(uint64_t peer) {
  asio::post(server().io, [peer] {
    auto found = server().sessions.find(peer);
    if (found == server().sessions.end()) return;
    for (auto& weak : found->second)
      if (auto session = weak.lock()) session->close();
    server().sessions.erase(found);
  });
}

std::shared_ptr<Session> request_session_of(uint64_t peer) {
  auto found = server().sessions.find(peer);
  if (found == server().sessions.end()) return nullptr;
  for (auto& weak : found->second)
    if (auto session = weak.lock(); session && session->carries_requests()) return session;
  return nullptr;
}

void forget_view(WebKitWebView* view, gpointer) {
  if (auto peer = server().peers.forget(view)) close_sessions_of(*peer);
}

bool start_listening(Server& s) {
  beast::error_code error;
  const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
  s.acceptor.open(loopback.protocol(), error);
  if (!error) s.acceptor.bind(loopback, error);
  if (!error) s.acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) return false;
  runtime::close_on_exec(s.acceptor.native_handle());
  s.port = s.acceptor.local_endpoint().port();
  accept_next();
  s.thread = std::thread([&s] {
    auto work = asio::make_work_guard(s.io);
    s.io.run();
  });
  return true;
}

Server& server() {
  static Server instance;
  return instance;
}

}  // namespace

nlohmann::ordered_json admit_to_command_socket(WebKitWebView* view, const std::string& label) {
  static const bool listening = start_listening(server());
  if (!listening) return nullptr;
  auto admission = server().peers.admit(view, label);
  if (!admission) return nullptr;
  g_signal_connect(view, "destroy", G_CALLBACK(forget_view), nullptr);
  return {{"port", server().port}, {"secret", std::move(admission->secret_hex)}};
}

void command_socket_connections(const std::string& label, bool drop, std::function<void(size_t)> answer) {
  const auto peer = server().peers.peer_labelled(label);
  if (!peer) return answer(0);
  asio::post(server().io, [peer = *peer, drop, answer = std::move(answer)] {
    size_t open = 0;
    if (auto found = server().sessions.find(peer); found != server().sessions.end()) {
      for (auto& weak : found->second) {
        auto session = weak.lock();
        if (!session) continue;
        if (drop) session->close();
        if (session->is_open()) ++open;
      }
    }
    answer(open);
  });
}

void send_event_to_page(events::Delivery delivery, std::function<void(events::Delivery)> fallback) {
  const auto peer = server().peers.peer_labelled(delivery.webview);
  if (!peer || !delivery.payload) {
    return run_on_main_thread([delivery = std::move(delivery), fallback = std::move(fallback)] { fallback(delivery); });
  }
  asio::post(server().io, [peer = *peer, delivery = std::move(delivery), fallback = std::move(fallback)] {
    auto session = request_session_of(peer);
    if (!session) return run_on_main_thread([delivery, fallback] { fallback(delivery); });
    auto framed = frame_event(delivery.event, delivery.handler_ids, delivery.payload, delivery.counted);
    logging::mark_stage("socket: event framed", framed->length);
    session->queue_event(framed, delivery.counted);
  });
}

}  // namespace platform
