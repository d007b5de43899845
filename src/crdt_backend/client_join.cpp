// Room src/crdt_backend: collaboration between machines (wire protocol, WebSocket host and client, mDNS).

#include "crdt_backend/client_join.hpp"

#include <optional>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "crdt_backend/session_tasks.hpp"
#include "crdt_backend/ws_connection.hpp"
#include "logging/log.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"

namespace crdt_backend {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;
using Kind = JoinCollaborationServerError::Kind;
// What a step of the join gives: its value, or the error that ends the whole join.
template <class T>
using JoinStep = util::Expected<T, JoinCollaborationServerError>;

// The target is built at the first call; the language makes that initialisation safe across
// threads.
const logging::Target& join_log() {
  static const logging::Target target("orvelle::crdt_backend::client_join");
  return target;
}

// The cause may stay empty for a timeout, whose text does not use it.
util::Unexpected<JoinCollaborationServerError> join_error(Kind kind, std::string cause = {}) {
  return util::unexpected(JoinCollaborationServerError{kind, std::move(cause)});
}

// TCP connect, then the WebSocket upgrade; a clear error code means both succeeded. The stream is
// shared so that it stays alive for as long as this task does, and errors come back as values
// instead of exceptions.
Task<beast::error_code> connect_and_upgrade(std::shared_ptr<WsConnection::Stream> ws, tcp::endpoint endpoint,
                                            std::string host) {
  auto [connect_error] = co_await beast::get_lowest_layer(*ws).async_connect(endpoint, asio::as_tuple(asio::use_awaitable));
  if (connect_error) co_return connect_error;
  auto [upgrade_error] = co_await ws->async_handshake(host, "/", asio::as_tuple(asio::use_awaitable));
  co_return upgrade_error;
}

Task<JoinStep<std::shared_ptr<WsConnection>>> connect(const JoinSettings& settings) {
  boost::system::error_code error;
  // Accepts a literal IPv4 address only. A host name is not resolved but fails here, before any
  // socket is opened.
  const auto address = asio::ip::make_address_v4(settings.address, error);
  if (error) co_return join_error(Kind::WebSocketError, error.message());
  const tcp::endpoint endpoint(address, settings.port);
  // The stream takes this coroutine's executor, which is the strand made in
  // join_collaboration_server, so its handlers do not run concurrently with the join.
  auto ws = std::make_shared<WsConnection::Stream>(co_await asio::this_coro::executor);
  apply_collaboration_timeouts(*ws, settings.limits.idle);
  // The handshake limit holds until read_bootstrap replaces it with the one for full collaboration
  // messages.
  ws->read_message_max(kMaxHandshakeMessage);
  std::string host = settings.address + ":" + std::to_string(settings.port);
  // Whichever side ends first wins and the other is cancelled: index 0 is the connection, 1 the
  // timer. The error has to be a returned value, because after an exception the operator would go
  // on waiting for the timer; this way a refused connection is reported at once.
  auto outcome = co_await (connect_and_upgrade(ws, endpoint, std::move(host)) || runtime::sleep_for(settings.limits.connect));
  if (outcome.index() == 1) co_return join_error(Kind::Timeout);
  if (const auto failed = std::get<0>(outcome)) co_return join_error(Kind::WebSocketError, failed.message());
  // The connection attempt has ended by now, so the stream can be moved out of its shared holder.
  co_return WsConnection::create(std::move(*ws), settings.limits.idle);
}

// The host's answers to the Introduction, through any number of conflicts:
// the username the host accepted.
Task<JoinStep<std::string>> settle_username(WsConnection& connection, const JoinSettings& settings,
                                            JoinServices& services) {
  for (;;) {
    // The limit applies to each reply anew, so the time the user spends on the choice below does
    // not count against it.
    Incoming reply = co_await connection.read_within(settings.limits.handshake_reply);
    switch (reply.kind) {
      case Incoming::Kind::TimedOut:
        co_return join_error(Kind::Timeout);
      case Incoming::Kind::Failed:
        co_return join_error(Kind::WebSocketError, reply.text);
      case Incoming::Kind::Ended:
        co_return join_error(Kind::BootstrapError, "Host closed the connection");
      case Incoming::Kind::Closed:
        // A host that turns us away says why.
        if (!reply.text.empty()) co_return join_error(Kind::Refused, reply.text);
        co_return join_error(Kind::BootstrapError, "Host sent an invalid username handshake");
      case Incoming::Kind::Binary:
        co_return join_error(Kind::BootstrapError, "Host sent an invalid username handshake");
      case Incoming::Kind::Text:
        break;
    }
    auto message = parse_text_message(reply.text);
    if (!message) co_return join_error(Kind::BootstrapError, "Could not read username handshake: " + message.error());
    // The host's name for us, which may differ from the one in the settings; the document is
    // created under it.
    if (const auto* accepted = std::get_if<UsernameAcceptedMessage>(&*message)) co_return accepted->username;
    const auto* conflict = std::get_if<UsernameConflictMessage>(&*message);
    if (!conflict) co_return join_error(Kind::BootstrapError, "Host sent an unexpected username handshake");
    auto choice = co_await services.choose_username(*conflict);
    if (!choice) co_return join_error(Kind::BootstrapError, "Could not show username choice: " + choice.error());
    if (*choice == UsernameChoice::Cancelled) {
      co_return join_error(Kind::BootstrapError, "Joining the collaboration session was cancelled");
    }
    // With "Sam" taken and "Sam 2" suggested, a mirror answers "Sam" and a separate collaborator
    // "Sam 2". The loop then waits for the host's verdict, which may be another conflict.
    const WsTextMessageStruct resolution = UsernameResolutionMessage{
        *choice == UsernameChoice::Mirror ? conflict->username : conflict->suggested_collaborator_username};
    const WsMessage outgoing = WsMessage::text_message(to_text(resolution));
    const bool sent = co_await connection.write(outgoing);
    if (!sent) co_return join_error(Kind::WebSocketError, connection.last_error());
  }
}

// Reads until the PDF and both snapshots are in, within `limit` for all of
// them. Version vectors and repeated parts may come between.
Task<JoinStep<JoinBootstrap>> read_bootstrap(std::shared_ptr<WsConnection> connection, Clock::duration limit) {
  // Raised before the first read, since the PDF and the snapshots may exceed the handshake limit.
  connection->set_read_limit(kMaxCollaborationMessage);
  // Tells a teardown by the deadline from a real connection failure. It is shared because the
  // timer's handler can run after this coroutine has returned.
  auto expired = std::make_shared<bool>(false);
  asio::steady_timer deadline(connection->executor(), limit);
  // The weak pointer keeps a pending timer from holding the connection open.
  deadline.async_wait([weak = std::weak_ptr<WsConnection>(connection), expired](beast::error_code error) {
    // A cancelled wait arrives here with an error. That includes an early return, where the
    // timer's destructor cancels it.
    if (error) return;
    *expired = true;
    if (auto alive = weak.lock()) alive->tear_down();
  });
  std::optional<Bytes> pdf, show, session;
  // Counts parts, not messages, so their order is free. PDF, version vector, PDF, show, session
  // ends after the fifth message and keeps the second PDF.
  while (!pdf || !show || !session) {
    Incoming in = co_await connection->read();
    // Comes before the checks of the kind, because the teardown itself ends the read and would
    // otherwise be reported as a bootstrap error.
    if (*expired) co_return join_error(Kind::Timeout);
    if (in.kind == Incoming::Kind::Ended) co_return join_error(Kind::BootstrapError, "Host closed the connection");
    if (in.kind == Incoming::Kind::Failed) co_return join_error(Kind::BootstrapError, in.text);
    // Text messages and close frames end up here; the bootstrap is binary throughout.
    if (in.kind != Incoming::Kind::Binary) {
      co_return join_error(Kind::BootstrapError, "Host sent an invalid bootstrap message");
    }
    auto frame = decode_collaboration_binary_message(std::move(in.bytes));
    if (!frame) co_return join_error(Kind::BootstrapError, "Host sent an unknown bootstrap message");
    // A frame holds one alternative, so at most one of these two tests matches. A version vector
    // matches neither and is dropped.
    if (auto* part = std::get_if<PdfFrame>(&*frame)) pdf = std::move(part->pdf);
    if (auto* update = std::get_if<CrdtUpdateFrame>(&*frame)) {
      (update->kind == CrdtDocKind::Show ? show : session) = std::move(update->update);
    }
  }
  deadline.cancel();
  JoinBootstrap parts{std::move(*pdf), std::move(*show), std::move(*session)};
  co_return parts;
}

// The client's tasks, then the document's role; the first version vectors
// go out at once.
Task<void> start_client_session(std::shared_ptr<WsConnection> connection, std::shared_ptr<ClientDocument> document,
                                const CollaborationLimits& limits) {
  // One channel carries what the client sends: the version vector task and the document put
  // messages in, the send task takes them out. The three tasks hold tokens of one cancellation
  // source, so a single cancel reaches them together.
  CollaborationSender channel = make_collaboration_channel();
  runtime::CancellationSource source;
  runtime::CancellationToken vv_token = source.token();
  runtime::CancellationToken send_token = source.token();
  runtime::CancellationToken read_token = source.token();
  CollaborationSender vv_channel = channel;
  // Subscribed before anything is sent, so that the first version vectors below already have a
  // receiver.
  CollaborationReceiver outgoing = channel.subscribe();
  runtime::spawn(connection->executor(),
                 run_version_vector_task(document, std::move(vv_channel), std::move(vv_token), limits.vv_interval),
                 "collaboration client version vectors");
  runtime::spawn(connection->executor(),
                 run_send_task(connection, std::move(outgoing), std::move(send_token), Side::Client),
                 "collaboration client send");
  runtime::spawn(connection->executor(), collaboration_client_read_loop(connection, document, std::move(read_token)),
                 "collaboration client read");
  // The guard over the shared source moves into the document together with the channel, so the
  // tasks' lifetime is tied to the document's role and not to this function.
  runtime::DropGuard guard(source);
  const bool became = co_await document->become_client(channel, std::move(guard));
  if (!became) join_log().warn("The new document did not take its collaboration");
  for (const CrdtDocKind kind : crdt_state::kAllCrdtDocKinds) {
    auto vv = co_await document->state_vv(kind);
    // One missing vector ends the loop, without asking for the remaining kinds.
    if (!vv) break;
    channel.send(WsMessage::binary(encode_version_vector_frame(kind, *vv)));
  }
}

// Nothing on success. (Asio hands a task's result back only when it can be
// default-constructed.)
Task<std::optional<JoinCollaborationServerError>> join_on_strand(JoinSettings settings,
                                                                 std::shared_ptr<JoinServices> services) {
  join_log().info("Connecting to server: ws://{}:{}", settings.address, settings.port);
  // The steps run strictly in turn, and the first failure is returned as it is. The connection is
  // a local shared pointer, so an early return gives up the join's hold on it.
  auto connected = co_await connect(settings);
  if (!connected) co_return connected.error();
  std::shared_ptr<WsConnection> connection = std::move(*connected);
  join_log().info("Connected to the server!");

  const WsTextMessageStruct introduction =
      generate_introduction_message(settings.client_name, settings.username, settings.version);
  const WsMessage message = WsMessage::text_message(to_text(introduction));
  const bool introduced = co_await connection->write(message);
  if (!introduced) co_return JoinCollaborationServerError{Kind::WebSocketError, connection->last_error()};

  auto accepted = co_await settle_username(*connection, settings, *services);
  if (!accepted) co_return accepted.error();
  auto bootstrap = co_await read_bootstrap(connection, settings.limits.bootstrap);
  if (!bootstrap) co_return bootstrap.error();

  // The document is created only after the username is settled and the three parts are in, so a
  // failure before this point leaves no half-filled document behind.
  auto document = co_await services->create_document(std::move(*bootstrap), *accepted);
  if (!document) co_return JoinCollaborationServerError{Kind::DocumentInitError, document.error()};
  co_await start_client_session(connection, std::move(*document), settings.limits);
  join_log().info("Successfully joined collaboration server");
  co_return std::nullopt;
}

}  // namespace

// Most kinds put a fixed sentence before the cause. A refusal is shown in the host's own words,
// and a timeout has one text whatever the cause.
std::string JoinCollaborationServerError::text() const {
  switch (kind) {
    case Kind::WebSocketError:
      return "Failed to connect to signaling server: " + cause;
    case Kind::Timeout:
      return "Operation timed out: deadline has elapsed";
    case Kind::DocumentInitError:
      return "Failed to initialize document instance actor: " + cause;
    case Kind::BootstrapError:
      return "Failed to receive collaboration bootstrap: " + cause;
    case Kind::Refused:
      return cause;
  }
  // Reached only by a value outside the enumeration.
  return {};
}

std::string username_dialog_message(const UsernameConflictMessage& conflict) {
  return conflict.username +
         " is already part of this session. Connect as a mirror to share their settings and selections, or connect "
         "as a separate collaborator.";
}

// For a suggested "Sam 2" this reads "Connect as Collaborator (Sam 2)".
std::string collaborator_button(const UsernameConflictMessage& conflict) {
  return "Connect as Collaborator (" + conflict.suggested_collaborator_username + ")";
}

// Runs the join on a strand of its own, so that its steps and the connection's handlers follow one
// another even on a multi-threaded executor. The caller resumes on its own executor. Success
// carries no data, hence the monostate.
Task<util::Expected<std::monostate, JoinCollaborationServerError>> join_collaboration_server(
    JoinSettings settings, std::shared_ptr<JoinServices> services) {
  // Taken from the settings in a statement of its own, before they are moved into the task.
  auto strand = asio::make_strand(settings.executor);
  auto failure = co_await asio::co_spawn(strand, join_on_strand(std::move(settings), std::move(services)),
                                         asio::use_awaitable);
  if (failure) co_return util::unexpected(std::move(*failure));
  co_return std::monostate{};
}

}  // namespace crdt_backend
