/*
 * Runs the traffic of one collaboration connection after it has been admitted. Outgoing messages
 * and periodic version vectors meet in a channel that run_send_task() empties into the socket,
 * while a read loop on each side decodes what arrives and passes it to the document. Cancellation
 * reaches the tasks through a shared kind of token: the send task answers it with a close message,
 * and the read loops notice it when their current read returns.
 */
#include "crdt_backend/session_tasks.hpp"

#include <utility>
#include <variant>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "logging/log.hpp"
#include "runtime/timer.hpp"
#include "runtime/wait_cancelled.hpp"

namespace crdt_backend {
namespace {

using namespace boost::asio::experimental::awaitable_operators;

const logging::Target& session_log() {
  static const logging::Target target("orvelle::crdt_backend::session_tasks");
  return target;
}

const char* cancel_line(Side side) {
  return side == Side::Host ? "Cancelling server send loop and sending close message"
                            : "Cancelling client send loop and sending close message";
}

// close() returns the failure as text, and an empty string means it went well. A failure is only
// logged, since the connection is ending anyway.
Task<void> close_on_cancel(WsConnection& connection, Side side) {
  session_log().debug("{}", cancel_line(side));
  const std::string failure = co_await connection.close();
  if (!failure.empty()) session_log().warn("Failed to send close message: {}", failure);
}

// Decodes a binary message and hands it to the document; false when the
// frame is not valid. A PDF after the bootstrap means nothing and is skipped.
Task<bool> deliver_binary(PeerDocument& document, const std::string& peer, Bytes bytes) {
  // The frame's parts are moved on into the document, so large updates are not copied here.
  auto frame = decode_collaboration_binary_message(std::move(bytes));
  if (!frame) co_return false;
  if (auto* update = std::get_if<CrdtUpdateFrame>(&*frame)) {
    co_await document.deliver_update(peer, std::move(*update));
  } else if (auto* vv = std::get_if<VersionVectorFrame>(&*frame)) {
    co_await document.deliver_vv(peer, std::move(*vv));
  }
  co_return true;
}

enum class Step { Continue, Stop };

// Stop makes the caller close the connection. Unreadable text and a version mismatch stop it; a
// well-formed message of another type is logged and skipped.
Task<Step> handle_client_text(HostDocument& document, const std::string& text, const std::string& host_version) {
  auto message = parse_text_message(text);
  if (!message) {
    session_log().warn("Failed to connect to client: Could not identify client");
    co_return Step::Stop;
  }
  const auto* introduction = std::get_if<IntroductionMessage>(&*message);
  if (!introduction) {
    session_log().error("Error in collaboration_server_message_handler");
    co_return Step::Continue;
  }
  // The versions must match exactly as text: "1.2.0" and "1.2.1" do not work together.
  if (introduction->client_version != host_version) {
    session_log().warn("Failed to connect to client: Client version mismatch");
    co_return Step::Stop;
  }
  document.notify_success("New client " + introduction->client_name + " has joined server");
  co_return Step::Continue;
}

}  // namespace

Task<void> run_send_task(std::shared_ptr<WsConnection> connection, CollaborationReceiver messages,
                         runtime::CancellationToken token, Side side) {
  for (;;) {
    // Index 0 is the token and index 1 the channel, in the order of the operands; swapping them
    // would swap the meaning below.
    auto next = co_await (runtime::wait_cancelled(token) || messages.receive());
    if (next.index() == 0) break;
    auto& received = std::get<1>(next);
    if (const auto* end = std::get_if<runtime::BroadcastEnd>(&received)) {
      // Messages have been lost for this connection, so going on would leave the peer with gaps.
      // It is closed with a reason the client can recognise.
      if (*end == runtime::BroadcastEnd::Lagged) {
        session_log().warn("Closing a collaboration connection that fell behind its messages");
        co_await connection->close(kFellBehindReason);
        co_return;
      }
      // Every sender is gone: nothing more will come but the end.
      co_await runtime::wait_cancelled(token);
      break;
    }
    // After a failed write a close message could not be sent either, so the connection is torn
    // down without one.
    const bool written = co_await connection->write(std::get<WsMessage>(received));
    if (!written) {
      session_log().warn("Failed to send message");
      connection->tear_down();
      co_return;
    }
  }
  co_await close_on_cancel(*connection, side);
}

Task<void> run_version_vector_task(std::shared_ptr<PeerDocument> document, CollaborationSender channel,
                                   runtime::CancellationToken token, Clock::duration interval) {
  // The first pass sends at once, so a new peer does not wait a whole interval for the vectors.
  while (!token.is_cancelled()) {
    for (const CrdtDocKind kind : crdt_state::kAllCrdtDocKinds) {
      auto vv = co_await document->state_vv(kind);
      // No vector means the document is gone, and the task ends without waiting for the token.
      if (!vv) co_return;
      channel.send(WsMessage::binary(encode_version_vector_frame(kind, *vv)));
    }
    // Racing the sleep against the token lets a cancelled task end at once instead of sitting out
    // the interval.
    auto woke = co_await (runtime::wait_cancelled(token) || runtime::sleep_for(interval));
    if (woke.index() == 0) co_return;
  }
}

Task<void> collaboration_server_recieve_loop(std::shared_ptr<WsConnection> connection,
                                             std::shared_ptr<HostDocument> document, runtime::CancellationToken token,
                                             std::string client_id, std::string host_version) {
  for (;;) {
    Incoming in = co_await connection->read();
    // The read is not raced against the token, so cancellation takes effect once the read returns,
    // and whatever it brought is dropped.
    if (token.is_cancelled()) {
      session_log().debug("Cancelling server recieve loop");
      break;
    }
    if (in.kind == Incoming::Kind::Closed) break;
    if (in.kind == Incoming::Kind::Ended) {
      session_log().info("Collaboration client disconnected");
      break;
    }
    if (in.kind == Incoming::Kind::Failed || in.kind == Incoming::Kind::TimedOut) {
      session_log().warn("Collaboration client connection failed: {}", in.text);
      break;
    }
    if (in.kind == Incoming::Kind::Text) {
      const Step step = co_await handle_client_text(*document, in.text, host_version);
      // Refused clients get a proper close message before the loop ends.
      if (step == Step::Stop) {
        co_await connection->close();
        break;
      }
      continue;
    }
    session_log().debug("Recieved binary package in window {} from {}", document->document_number(), client_id);
    // The remaining kind is binary. A bad frame is logged and the connection stays open.
    const bool valid = co_await deliver_binary(*document, client_id, std::move(in.bytes));
    if (!valid) session_log().error("Error in collaboration_server_message_handler");
  }
  // Every way out of the loop leads here, so the client is removed whether it left, failed or was
  // refused.
  co_await document->remove_client(client_id);
}

Task<void> collaboration_client_read_loop(std::shared_ptr<WsConnection> connection,
                                          std::shared_ptr<ClientDocument> document, runtime::CancellationToken token) {
  // Stays empty when the session was ended on this side by cancellation; the user is then shown no
  // message.
  std::string ending;
  for (;;) {
    Incoming in = co_await connection->read();
    // Tested before the kinds of ending, or a session the user left would be reported as closed by
    // the server.
    if (token.is_cancelled()) {
      session_log().debug("Cancelling client read loop");
      break;
    }
    if (in.kind == Incoming::Kind::Closed) {
      // Our own close (the host stopped reading us) or the host's.
      ending = connection->our_close_reason() == kFellBehindReason ? kFellBehindText
               : !in.text.empty()                                  ? in.text
                                                                   : kServerClosedText;
      break;
    }
    if (in.kind == Incoming::Kind::Ended || in.kind == Incoming::Kind::Failed ||
        in.kind == Incoming::Kind::TimedOut) {
      session_log().warn("Collaboration connection to the host lost: {}", in.text);
      ending = kConnectionLostText;
      break;
    }
    if (in.kind == Incoming::Kind::Text) {
      auto message = parse_text_message(in.text);
      auto* presence = message ? std::get_if<PresenceUpdateMessage>(&*message) : nullptr;
      // Covers both unreadable text and a readable message of another type.
      if (!presence) {
        session_log().error("Error in collaboration_client_message_handler");
        continue;
      }
      co_await document->set_active_usernames(std::move(presence->active_usernames));
      continue;
    }
    session_log().debug("Recieved binary package in window {} from host", document->document_number());
    const bool valid = co_await deliver_binary(*document, kHostPeer, std::move(in.bytes));
    if (!valid) session_log().error("Error in collaboration_client_message_handler");
  }
  // The socket goes first, so that nothing lingers on the connection while the user reads the
  // message.
  if (!ending.empty()) {
    connection->tear_down();
    co_await document->show_session_end(ending);
  }
  // Runs after every ending, shown or not, and after the message, so the document is still a
  // client while the reason is displayed.
  co_await document->end_client();
}

}  // namespace crdt_backend
