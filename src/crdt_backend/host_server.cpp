#include "crdt_backend/host_server.hpp"

#include <algorithm>
#include <set>
#include <utility>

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
#include "runtime/channel.hpp"
#include "runtime/close_on_exec.hpp"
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

// A client the host's user admitted, waiting for its turn.
struct AdmittedConnection {
  std::shared_ptr<WsConnection> connection;
  IntroductionMessage introduction;
};

// Admitted clients that may wait their turn at once; more wait to be put in line.
constexpr std::size_t kAdmissionLine = 16;

// What the accept loop's connections share.
struct HostShared {
  HostSettings settings;
  CollaborationSender broadcast;
  runtime::CancellationToken server_token;
  // The line of admitted clients, served one at a time in order.
  runtime::Channel<AdmittedConnection> admitted{kAdmissionLine};
};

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
  runtime::close_on_exec(socket.native_handle());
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

// Why an admission ended before the host's user answered.
enum class Unanswered { TimeRanOut, ClientLeft, HostStopped };

// Waits for the end of the admission's time, the client leaving (or
// speaking out of turn), or hosting stopping, then withdraws the question.
Task<Unanswered> watch_admission(std::shared_ptr<HostShared> shared, std::shared_ptr<WsConnection> connection,
                                 Clock::time_point deadline, runtime::CancellationSource withdraw) {
  auto time_out = runtime::sleep_for(deadline - Clock::now());
  auto left = connection->read_ahead_ended();
  auto stopped = runtime::wait_cancelled(shared->server_token);
  auto ended = co_await (std::move(time_out) || std::move(left) || std::move(stopped));
  withdraw.cancel();
  co_return static_cast<Unanswered>(ended.index());
}

// The host's user admits or refuses the client before `deadline`. The
// connection is read meanwhile, so that the client's keep-alive pings are
// answered and its leaving is heard. Both sides are told how it ended.
Task<bool> ask_approval(std::shared_ptr<HostShared> shared, std::shared_ptr<WsConnection> connection,
                        const IntroductionMessage& introduction, Clock::time_point deadline) {
  HostDocument& document = *shared->settings.document;
  const JoinRequest request{introduction.client_name, introduction.username, connection->remote_address()};
  // The question's own limit ends the wait, in a close at `deadline`.
  connection->defer_keep_alive(deadline);
  connection->read_ahead();
  runtime::CancellationSource withdraw;
  auto asked = document.approve_join(request, withdraw.token());
  auto watched = watch_admission(shared, connection, deadline, withdraw);
  auto answer = co_await (std::move(asked) || std::move(watched));
  if (answer.index() == 0 && std::get<0>(answer)) {
    connection->resume_keep_alive();
    co_return true;
  }
  const char* reason = kJoinRefusedReason;
  if (answer.index() == 1) {
    switch (std::get<1>(answer)) {
      case Unanswered::TimeRanOut:
        reason = kJoinUnansweredReason;
        document.notify_join_withdrawn(join_unanswered_notice(request));
        break;
      case Unanswered::ClientLeft:
        reason = "";
        document.notify_join_withdrawn(join_abandoned_notice(request));
        break;
      case Unanswered::HostStopped:
        reason = kHostStoppedReason;
        break;
    }
  }
  host_log().info("Turned away collaboration client {} at {}: {}", introduction.client_name, request.address,
                  *reason ? reason : "it left before the host's user answered");
  co_await connection->close(reason);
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

// One connection's handshake, on a strand of its own and within its own
// limits, up to the host's user's answer: a slow or silent connection holds
// up nobody else. An admitted client then waits its turn in line.
Task<void> handshake(std::shared_ptr<HostShared> shared, tcp::socket socket) {
  const CollaborationLimits& limits = shared->settings.limits;
  auto connection = co_await upgrade(std::move(socket), limits);
  if (!connection) co_return;
  Incoming first = co_await connection->read_within(limits.introduction);
  const auto deadline = Clock::now() + limits.admission;
  auto introduction = message_of<IntroductionMessage>(first);
  // A document that is gone (nothing to answer) admits nobody.
  auto present = co_await shared->settings.document->state_vv(CrdtDocKind::Show);
  if (!introduction || introduction->client_version != shared->settings.version || !present) {
    co_await connection->close();
    co_return;
  }
  const bool approved = co_await ask_approval(shared, connection, *introduction, deadline);
  if (!approved) co_return;
  AdmittedConnection waiting{connection, std::move(*introduction)};
  const bool in_line = co_await shared->admitted.send(std::move(waiting));
  if (!in_line) co_await connection->close(kHostStoppedReason);
}

// The rest of one admission: the username, the bootstrap and the client's
// tasks. True when the client was admitted under "Client-" and `number`.
Task<bool> finish_admission(std::shared_ptr<HostShared> shared, AdmittedConnection admitted, std::int32_t number) {
  const std::shared_ptr<WsConnection>& connection = admitted.connection;
  const IntroductionMessage& introduction = admitted.introduction;
  auto username = co_await settle_username(*shared, *connection, introduction);
  if (!username) co_return false;
  const WsTextMessageStruct accepted = UsernameAcceptedMessage{*username};
  const WsMessage message = WsMessage::text_message(to_text(accepted));
  const bool sent = co_await connection->write(message);
  if (!sent) {
    connection->tear_down();
    co_return false;
  }
  // The client says nothing more of the handshake: from here its messages
  // are a session's.
  connection->set_read_limit(kMaxCollaborationMessage);
  auto pdf = co_await shared->settings.document->bootstrap_pdf();
  if (!pdf) {
    co_await connection->close();
    co_return false;
  }
  const bool bootstrapped = co_await send_bootstrap(*shared->settings.document, *connection, std::move(*pdf));
  if (!bootstrapped) co_return false;
  shared->settings.document->notify_success("New client " + introduction.client_name + " has joined server");
  std::string client_id = "Client-" + std::to_string(number);
  co_await admit(shared, connection, std::move(client_id), std::move(*username));
  co_return true;
}

Task<void> close_for_good(std::shared_ptr<WsConnection> connection, std::string reason) {
  co_await connection->close(std::move(reason));
}

// Admitted clients one at a time, in the order their user admitted them:
// each name is settled against every client admitted before it (the
// registration is awaited), and client ids follow that order.
Task<void> admit_in_order(std::shared_ptr<HostShared> shared) {
  std::int32_t clients = 0;
  for (;;) {
    auto stopped = runtime::wait_cancelled(shared->server_token);
    auto waiting = shared->admitted.receive();
    auto next = co_await (std::move(stopped) || std::move(waiting));
    if (next.index() == 0 || !std::get<1>(next)) break;
    AdmittedConnection admitted = std::move(*std::get<1>(next));
    auto executor = admitted.connection->executor();
    try {
      const bool done = co_await asio::co_spawn(
          executor, finish_admission(shared, std::move(admitted), clients + 1), asio::use_awaitable);
      if (done) clients += 1;
    } catch (const std::exception& e) {
      host_log().error("Collaboration admission failed: {}", e.what());
    }
  }
  for (auto& left : shared->admitted.close_and_drain()) {
    auto executor = left.connection->executor();
    runtime::spawn(executor, close_for_good(std::move(left.connection), kHostStoppedReason),
                   "collaboration host stopped");
  }
}

Task<void> collaboration_connection_manager_loop(std::shared_ptr<HostShared> shared,
                                                 std::shared_ptr<tcp::acceptor> acceptor) {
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
    runtime::spawn(strand, handshake(shared, std::move(socket)), "collaboration handshake");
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

std::string join_unanswered_notice(const JoinRequest& request) {
  return "The request from " + request.client_name + " to join as \"" + request.username +
         "\" was not answered in time and has been withdrawn.";
}

std::string join_abandoned_notice(const JoinRequest& request) {
  return request.client_name + " stopped asking to join as \"" + request.username +
         "\" before the request was answered.";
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
  if (!error) runtime::close_on_exec(acceptor->native_handle());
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
  runtime::spawn(asio::make_strand(shared->settings.executor), admit_in_order(shared), "collaboration admissions");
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
