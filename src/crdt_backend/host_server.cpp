#include "crdt_backend/host_server.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include <fcntl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "crdt_backend/session_tasks.hpp"
#include "crdt_backend/ws_connection.hpp"
#include "logging/log.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"
#include "runtime/wait_cancelled.hpp"

namespace crdt_backend {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;

constexpr std::size_t kMaxUpgradeHeader = 8 * 1024;
// A failed accept (say, no file descriptors left) is retried after a pause.
constexpr auto kAcceptRetryPause = std::chrono::milliseconds(200);
constexpr const char* kHostStoppedReason = "The host stopped hosting this collaboration.";

const logging::Target& host_log() {
  static const logging::Target target("orvelle::crdt_backend::host_server");
  return target;
}

// What the accept loop's connections share.
struct HostShared {
  HostSettings settings;
  CollaborationSender broadcast;
  runtime::CancellationToken server_token;
};

// A restart re-executes the program: no socket of ours may outlive it.
void close_on_exec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

Task<void> refuse_upgrade(beast::tcp_stream& stream, http::status status) {
  http::response<http::empty_body> response(status, 11);
  response.keep_alive(false);
  response.prepare_payload();
  co_await http::async_write(stream, response, asio::as_tuple(asio::use_awaitable));
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
}

// The server side of the upgrade, on any path. A request that carries an
// Origin header comes from a web page, never from a collaborator: refused,
// so that no site the user visits can reach the show.
Task<std::shared_ptr<WsConnection>> upgrade(tcp::socket socket, const CollaborationLimits& limits) {
  close_on_exec(socket.native_handle());
  beast::tcp_stream stream(std::move(socket));
  stream.expires_after(limits.upgrade);
  beast::flat_buffer buffer;
  http::request_parser<http::empty_body> parser;
  parser.header_limit(kMaxUpgradeHeader);
  auto [read_error, read] = co_await http::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
  if (read_error) co_return nullptr;
  http::request<http::empty_body> request = parser.release();
  if (!websocket::is_upgrade(request)) {
    co_await refuse_upgrade(stream, http::status::bad_request);
    co_return nullptr;
  }
  if (request.count(http::field::origin) > 0) {
    host_log().warn("Refused a collaboration connection from a web page (Origin: {})",
                    std::string(request[http::field::origin]));
    co_await refuse_upgrade(stream, http::status::forbidden);
    co_return nullptr;
  }
  stream.expires_never();
  WsConnection::Stream ws(std::move(stream));
  apply_collaboration_timeouts(ws, limits.idle);
  ws.read_message_max(kMaxHandshakeMessage);
  auto [accept_error] = co_await ws.async_accept(request, asio::as_tuple(asio::use_awaitable));
  if (accept_error) co_return nullptr;
  co_return WsConnection::create(std::move(ws), limits.idle);
}

template <class Message>
std::optional<Message> message_of(const Incoming& in) {
  if (in.kind != Incoming::Kind::Text) return std::nullopt;
  auto parsed = parse_text_message(in.text);
  if (!parsed) return std::nullopt;
  if (auto* message = std::get_if<Message>(&*parsed)) return std::move(*message);
  return std::nullopt;
}

// The host's user admits or refuses the client; no answer in time, or the
// host stopping meanwhile, refuses it. The client is told which.
Task<bool> ask_approval(HostShared& shared, WsConnection& connection, const IntroductionMessage& introduction) {
  JoinRequest request{introduction.client_name, introduction.username, connection.remote_address()};
  auto asked = shared.settings.document->approve_join(std::move(request));
  auto answer = co_await (std::move(asked) || runtime::sleep_for(shared.settings.limits.approval) ||
                          runtime::wait_cancelled(shared.server_token));
  if (answer.index() == 0 && std::get<0>(answer)) co_return true;
  const char* reason = answer.index() == 0   ? kJoinRefusedReason
                       : answer.index() == 1 ? kJoinUnansweredReason
                                             : kHostStoppedReason;
  host_log().info("Turned away collaboration client {} at {}: {}", introduction.client_name,
                  connection.remote_address(), reason);
  co_await connection.close(reason);
  co_return false;
}

// The accepted username: the requested one, or after a conflict the one
// the client chose of the two allowed. Nothing when the client is gone.
Task<std::optional<std::string>> settle_username(HostShared& shared, WsConnection& connection,
                                                 const IntroductionMessage& introduction) {
  auto& document = *shared.settings.document;
  std::vector<std::string> taken = co_await document.show_usernames();
  const std::vector<std::string> active = co_await document.active_usernames();
  if (std::find(active.begin(), active.end(), introduction.username) == active.end()) {
    co_return introduction.username;
  }
  taken.insert(taken.end(), active.begin(), active.end());
  const std::string suggestion = next_available_collaborator_username(introduction.username, taken);
  const WsTextMessageStruct conflict = UsernameConflictMessage{introduction.username, suggestion};
  const WsMessage message = WsMessage::text_message(to_text(conflict));
  const bool sent = co_await connection.write(message);
  if (!sent) {
    connection.tear_down();
    co_return std::nullopt;
  }
  Incoming reply = co_await connection.read_within(shared.settings.limits.resolution);
  auto resolution = message_of<UsernameResolutionMessage>(reply);
  if (!resolution || (resolution->username != introduction.username && resolution->username != suggestion)) {
    co_await connection.close();
    co_return std::nullopt;
  }
  co_return resolution->username;
}

// The PDF, both documents as snapshots with their version vectors, then
// both version vectors: the show as the host holds it at this moment.
Task<bool> send_bootstrap(HostDocument& document, WsConnection& connection, Bytes pdf) {
  auto show = co_await document.snapshot(CrdtDocKind::Show);
  auto session = co_await document.snapshot(CrdtDocKind::Session);
  if (!show || !session) {
    host_log().warn("Could not export the show for a collaborator");
    co_await connection.close();
    co_return false;
  }
  std::vector<Bytes> frames;
  frames.push_back(encode_pdf_frame(pdf));
  pdf = Bytes();
  frames.push_back(encode_network_crdt_update_v2(CrdtDocKind::Show, show->vv.encode(), show->snapshot));
  frames.push_back(encode_network_crdt_update_v2(CrdtDocKind::Session, session->vv.encode(), session->snapshot));
  frames.push_back(encode_version_vector_frame(CrdtDocKind::Show, show->vv));
  frames.push_back(encode_version_vector_frame(CrdtDocKind::Session, session->vv));
  for (auto& frame : frames) {
    const WsMessage message = WsMessage::binary(std::move(frame));
    const bool sent = co_await connection.write(message);
    if (!sent) {
      connection.tear_down();
      co_return false;
    }
  }
  co_return true;
}

// The admitted client's send task and receive loop; its guard goes to the
// document, whose release ends both.
Task<void> admit(std::shared_ptr<HostShared> shared, std::shared_ptr<WsConnection> connection, std::string client_id,
                 std::string username) {
  connection->set_read_limit(kMaxCollaborationMessage);
  runtime::CancellationSource client;
  runtime::CancellationToken send_token = client.token();
  CollaborationReceiver messages = shared->broadcast.subscribe();
  runtime::spawn(connection->executor(),
                 run_send_task(connection, std::move(messages), std::move(send_token), Side::Host),
                 "collaboration host send");
  runtime::DropGuard guard(client);
  const bool recorded = co_await shared->settings.document->add_client(client_id, std::move(username), std::move(guard));
  if (!recorded) host_log().warn("The document did not take collaboration client {}", client_id);
  runtime::CancellationToken receive_token = client.token();
  runtime::spawn(connection->executor(),
                 collaboration_server_recieve_loop(connection, shared->settings.document, std::move(receive_token),
                                                   std::move(client_id), shared->settings.version),
                 "collaboration host receive");
}

// One connection, from the upgrade to admission or refusal. True when the
// client was admitted under "Client-" and `number`.
Task<bool> handle_connection(std::shared_ptr<HostShared> shared, tcp::socket socket, std::int32_t number) {
  const CollaborationLimits& limits = shared->settings.limits;
  auto connection = co_await upgrade(std::move(socket), limits);
  if (!connection) co_return false;
  Incoming first = co_await connection->read_within(limits.introduction);
  auto introduction = message_of<IntroductionMessage>(first);
  // A document that is gone (nothing to answer) admits nobody.
  auto present = co_await shared->settings.document->state_vv(CrdtDocKind::Show);
  if (!introduction || introduction->client_version != shared->settings.version || !present) {
    co_await connection->close();
    co_return false;
  }
  const bool approved = co_await ask_approval(*shared, *connection, *introduction);
  if (!approved) co_return false;
  auto username = co_await settle_username(*shared, *connection, *introduction);
  if (!username) co_return false;
  const WsTextMessageStruct accepted = UsernameAcceptedMessage{*username};
  const WsMessage message = WsMessage::text_message(to_text(accepted));
  const bool sent = co_await connection->write(message);
  if (!sent) {
    connection->tear_down();
    co_return false;
  }
  auto pdf = co_await shared->settings.document->bootstrap_pdf();
  if (!pdf) {
    co_await connection->close();
    co_return false;
  }
  const bool bootstrapped = co_await send_bootstrap(*shared->settings.document, *connection, std::move(*pdf));
  if (!bootstrapped) co_return false;
  shared->settings.document->notify_success("New client " + introduction->client_name + " has joined server");
  std::string client_id = "Client-" + std::to_string(number);
  co_await admit(shared, connection, std::move(client_id), std::move(*username));
  co_return true;
}

Task<void> collaboration_connection_manager_loop(std::shared_ptr<HostShared> shared,
                                                 std::shared_ptr<tcp::acceptor> acceptor) {
  std::int32_t clients = 0;
  for (;;) {
    auto strand = asio::make_strand(shared->settings.executor);
    auto next = co_await (runtime::wait_cancelled(shared->server_token) ||
                          acceptor->async_accept(strand, asio::as_tuple(asio::use_awaitable)));
    if (next.index() == 0) break;
    auto [error, socket] = std::move(std::get<1>(next));
    if (error) {
      host_log().warn("Could not accept a collaboration connection: {}", error.message());
      co_await runtime::sleep_for(kAcceptRetryPause);
      continue;
    }
    try {
      const std::int32_t number = clients + 1;
      const bool admitted =
          co_await asio::co_spawn(strand, handle_connection(shared, std::move(socket), number), asio::use_awaitable);
      if (admitted) clients += 1;
    } catch (const std::exception& e) {
      host_log().error("Collaboration connection handling failed: {}", e.what());
    }
  }
  host_log().debug("Cancelling connection server loop");
  beast::error_code ignored;
  acceptor->close(ignored);
}

}  // namespace

std::string StartCollaborationServerError::text() const {
  switch (kind) {
    case Kind::TcpListnerError:
      return "Failed to bind to port when starting server: " + cause;
    case Kind::AlreadyHosting:
      return "Already hosting a collaboration server";
    case Kind::MissingSavedFile:
      return "Save this document as a .shw file before starting collaboration";
  }
  return {};
}

std::string next_available_collaborator_username(const std::string& base, const std::vector<std::string>& taken) {
  const std::set<std::string> names(taken.begin(), taken.end());
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = base + " " + std::to_string(n);
    if (!names.contains(candidate)) return candidate;
  }
}

std::vector<std::string> known_usernames(const crdt_state::CrdtDocType& show) {
  std::vector<std::string> names;
  const auto value = show.to_json_value();
  auto users = value.find("userSettingsByUsername");
  if (users == value.end() || !users->is_object()) return names;
  for (const auto& [name, settings] : users->items()) names.push_back(name);
  return names;
}

util::Expected<HostingSession, StartCollaborationServerError> start_collaboration_server(HostSettings settings) {
  const auto failure = [](const boost::system::error_code& error) {
    return util::unexpected(StartCollaborationServerError{StartCollaborationServerError::Kind::TcpListnerError,
                                                          error.message()});
  };
  boost::system::error_code error;
  const auto address = asio::ip::make_address_v4(settings.listen_address, error);
  if (error) return failure(error);
  auto acceptor = std::make_shared<tcp::acceptor>(settings.executor);
  acceptor->open(tcp::v4(), error);
  if (!error) close_on_exec(acceptor->native_handle());
  if (!error) acceptor->bind(tcp::endpoint(address, 0), error);
  if (!error) acceptor->listen(asio::socket_base::max_listen_connections, error);
  const auto local = error ? tcp::endpoint() : acceptor->local_endpoint(error);
  if (error) return failure(error);

  HostingSession session{runtime::DropGuard(), local.address().to_string() + ":" + std::to_string(local.port()),
                         local.port(), make_collaboration_channel()};
  host_log().info("WebSocket server listening on ws://{}", session.address_text);
  runtime::CancellationSource server;
  auto shared = std::make_shared<HostShared>(HostShared{std::move(settings), session.broadcast, server.token()});
  // Each task on a strand of its own: the racing halves of `||` must not
  // run on two threads at once.
  runtime::spawn(asio::make_strand(shared->settings.executor), collaboration_connection_manager_loop(shared, acceptor),
                 "collaboration accept loop");
  runtime::CancellationToken vv_token = server.token();
  CollaborationSender vv_channel = session.broadcast;
  runtime::spawn(asio::make_strand(shared->settings.executor),
                 run_version_vector_task(shared->settings.document, std::move(vv_channel), std::move(vv_token),
                                         shared->settings.limits.vv_interval),
                 "collaboration host version vectors");
  session.server_guard = runtime::DropGuard(server);
  return session;
}

}  // namespace crdt_backend
