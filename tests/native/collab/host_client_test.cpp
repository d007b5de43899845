// A host and its clients over real loopback WebSockets, with documents that
// keep real replicas but no actor.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include <thread>

#include "crdt_backend/session_tasks.hpp"
#include "collab_fixture.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"
#include "runtime/wait_cancelled.hpp"

namespace crdt_backend::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(CollaborationTest, AJoiningClientGetsTheShowAsTheHostHasItAndEditsFlowBothWays) {
  host->edit(CrdtDocKind::Show, "cue", "unsaved change");
  auto services = std::make_shared<FakeJoinServices>();
  ASSERT_TRUE(join(services, "Ann"));
  auto ann = services->document;
  EXPECT_EQ(services->pdf, host->pdf);
  EXPECT_EQ(ann->username, "Ann");
  EXPECT_TRUE(ann->is_client());
  EXPECT_EQ(ann->replicas.value(CrdtDocKind::Show, "cue"), "unsaved change");
  EXPECT_TRUE(eventually([&] { return host->presence() == std::vector<std::string>{"Ann", "Zoe"}; }));
  EXPECT_TRUE(eventually([&] { return ann->presence() == std::vector<std::string>{"Ann", "Zoe"}; }));
  EXPECT_EQ(host->successes(), std::vector<std::string>{"New client pc-Ann has joined server"});
  ASSERT_EQ(host->join_requests().size(), 1u);
  EXPECT_EQ(host->join_requests()[0].address, "127.0.0.1");
  EXPECT_EQ(host->join_requests()[0].username, "Ann");

  host->edit(CrdtDocKind::Show, "cue", "from the host");
  ann->edit(CrdtDocKind::Session, "standby", "from Ann");
  EXPECT_TRUE(eventually([&] { return ann->replicas.value(CrdtDocKind::Show, "cue") == "from the host"; }));
  EXPECT_TRUE(eventually([&] { return host->replicas.value(CrdtDocKind::Session, "standby") == "from Ann"; }));

  // A second client learns the first one's change through the host's
  // version-vector exchange, and everyone ends equal.
  auto bea = joined("Bea");
  ann->edit(CrdtDocKind::Show, "note", "Ann again");
  bea->edit(CrdtDocKind::Show, "other", "Bea");
  EXPECT_TRUE(eventually([&] { return bea->replicas.value(CrdtDocKind::Show, "note") == "Ann again"; }));
  EXPECT_TRUE(eventually([&] { return converged(ann->replicas, host->replicas) && converged(bea->replicas, host->replicas); }));
  EXPECT_TRUE(eventually([&] { return host->client_ids() == std::vector<std::string>{"Client-1", "Client-2"}; }));
}

TEST_F(CollaborationTest, ATakenUsernameIsSettledWithTheUsersChoice) {
  // "Zoe 2" has settings in the show already, so the suggestion skips it.
  host->replicas.doc(CrdtDocKind::Show)->with_document([](crdt::Document& d) {
    (void)d.get_map("userSettingsByUsername").set_map("Zoe 2");
    d.commit();
  });
  const struct {
    util::Expected<UsernameChoice, std::string> choice;
    std::optional<std::string> accepted;
    std::string error;
  } cases[] = {
      {UsernameChoice::Collaborator, "Zoe 3", ""},
      {UsernameChoice::Mirror, "Zoe", ""},
      {UsernameChoice::Cancelled, std::nullopt,
       "Failed to receive collaboration bootstrap: Joining the collaboration session was cancelled"},
      {util::unexpected(std::string("no display")), std::nullopt,
       "Failed to receive collaboration bootstrap: Could not show username choice: no display"},
  };
  for (const auto& c : cases) {
    auto services = std::make_shared<FakeJoinServices>();
    services->choice = c.choice;
    auto result = join(services, "Zoe");
    ASSERT_TRUE(services->conflict_seen);
    EXPECT_EQ(services->conflict_seen->suggested_collaborator_username, "Zoe 3");
    if (c.accepted) {
      ASSERT_TRUE(result) << result.error().text();
      EXPECT_EQ(services->document->username, *c.accepted);
      services->document->leave();
      ASSERT_TRUE(eventually([&] { return host->client_count() == 0; }));
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().text(), c.error);
    }
  }
  // A name known only from the show's settings joins without a conflict.
  auto services = std::make_shared<FakeJoinServices>();
  ASSERT_TRUE(join(services, "Zoe 2"));
  EXPECT_FALSE(services->conflict_seen);
}

TEST_F(CollaborationTest, ClientsTheHostDoesNotAdmitAreToldWhyAndGetNothing) {
  host->approval = [](JoinRequest) -> Task<bool> { co_return false; };
  auto refused = std::make_shared<FakeJoinServices>();
  auto result = join(refused, "Ann");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), kJoinRefusedReason);
  EXPECT_FALSE(refused->document);
  EXPECT_EQ(host->client_count(), 0u);
  EXPECT_TRUE(host->withdrawals().empty());
}

// Nobody answers: the question is withdrawn when the admission's time runs
// out, and each side is told so in words of its own. The connection's
// keep-alive (here far shorter than the admission) does not end it first.
TEST_F(CollaborationTest, AnAdmissionNobodyAnswersIsWithdrawnAndBothSidesAreTold) {
  limits.idle = 400ms;
  limits.admission = 3s;
  restart_hosting();
  host_never_answers();
  auto unanswered = std::make_shared<FakeJoinServices>();
  auto result = join(unanswered, "Ann");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), kJoinUnansweredReason);
  EXPECT_FALSE(unanswered->document);
  EXPECT_TRUE(eventually([&] { return host->questions_open() == 0; }));
  EXPECT_EQ(host->questions_withdrawn(), 1);
  EXPECT_EQ(host->withdrawals(), std::vector<std::string>{"The request from pc-Ann to join as \"Ann\" was not "
                                                       "answered in time and has been withdrawn."});
  EXPECT_EQ(host->client_count(), 0u);
}

// Reads raw frames until the peer's close message; its status code and
// reason, as the close message carries them. Other frames are skipped.
std::string read_close_message(boost::asio::ip::tcp::socket& socket) {
  std::string received;
  for (;;) {
    char chunk[512];
    received.append(chunk, socket.read_some(boost::asio::buffer(chunk)));
    // Frames from a host are unmasked and these are short: two header bytes.
    while (received.size() >= 2 && received.size() >= 2 + std::size_t(received[1] & 0x7f)) {
      const std::size_t length = received[1] & 0x7f;
      if ((received[0] & 0x0f) == 0x8) return received.substr(2, length);
      received.erase(0, 2 + length);
    }
  }
}

// The keep-alive falls due just as the admission runs out (its pings every
// half idle limit, the admission as long as one; the document's answer
// before the question comes a moment late), while the host is busy telling
// its user: the host still waits for the joiner to answer its close before
// it lets the connection go, so that the joiner reads its words.
TEST_F(CollaborationTest, TheHostWaitsForAnUnansweredJoinerToAnswerItsCloseWhenAKeepAliveFallsDueThen) {
  limits.admission = 1s;
  limits.idle = 2s;
  restart_hosting();
  host_never_answers();
  host->state_takes = 20ms;
  host->withdrawal_notice_takes = 100ms;
  boost::asio::io_context io;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> joiner(io);
  joiner.next_layer().connect({boost::asio::ip::make_address_v4("127.0.0.1"), hosting->port});
  joiner.handshake("127.0.0.1", "/");
  joiner.text(true);
  joiner.write(boost::asio::buffer(to_text(WsTextMessageStruct{generate_introduction_message("pc-Ann", "Ann", "1.0.0")})));
  auto& socket = joiner.next_layer();
  const std::string close = read_close_message(socket);
  ASSERT_GE(close.size(), 2u);
  EXPECT_EQ(close.substr(2), kJoinUnansweredReason);
  // Not answered yet: the connection stays open.
  std::this_thread::sleep_for(200ms);
  socket.non_blocking(true);
  char byte;
  boost::system::error_code open;
  socket.read_some(boost::asio::buffer(&byte, 1), open);
  EXPECT_EQ(open, boost::asio::error::would_block) << open.message();
  // The answer: a masked close message with the same status; then the host
  // ends the connection.
  socket.non_blocking(false);
  const std::string answer{'\x88', '\x82', 0, 0, 0, 0, close[0], close[1]};
  boost::asio::write(socket, boost::asio::buffer(answer));
  boost::system::error_code ended;
  while (!ended) socket.read_some(boost::asio::buffer(&byte, 1), ended);
  EXPECT_EQ(ended, boost::asio::error::eof) << ended.message();
}

// A host that turns the joiner away and cuts the connection as soon as the
// joiner has answered its close message, without closing it in turn.
Task<void> abrupt_host(boost::asio::ip::tcp::acceptor& acceptor, std::string reason) {
  auto socket = co_await acceptor.async_accept(boost::asio::use_awaitable);
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws(std::move(socket));
  co_await ws.async_accept(boost::asio::use_awaitable);
  boost::beast::flat_buffer introduction;
  co_await ws.async_read(introduction, boost::asio::use_awaitable);
  auto& raw = ws.next_layer();
  std::string close{'\x88', static_cast<char>(2 + reason.size()), '\x03', '\xe8'};
  close += reason;
  co_await boost::asio::async_write(raw, boost::asio::buffer(close), boost::asio::use_awaitable);
  char answer[16];
  co_await raw.async_read_some(boost::asio::buffer(answer), boost::asio::use_awaitable);
  raw.set_option(boost::asio::socket_base::linger(true, 0));
  raw.close();
}

// The host's words stand once its close message is in, however the
// connection ends after it.
TEST_F(CollaborationTest, AJoinerTurnedAwayIsShownTheHostsWordsThoughTheConnectionIsCutAfterThem) {
  boost::asio::ip::tcp::acceptor acceptor(runtime.executor(), {boost::asio::ip::make_address_v4("127.0.0.1"), 0});
  runtime::spawn(runtime.executor(), abrupt_host(acceptor, kJoinUnansweredReason), "abrupt host");
  auto services = std::make_shared<FakeJoinServices>();
  JoinSettings settings{"127.0.0.1", acceptor.local_endpoint().port(), "pc", "Ann", "1.0.0", runtime.executor(), limits};
  auto result = run_on(runtime.executor(), join_collaboration_server(std::move(settings), services));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), kJoinUnansweredReason);
  EXPECT_FALSE(services->document);
}

// A client that stops waiting withdraws its question too, and the host's
// user learns why it went away.
TEST_F(CollaborationTest, AClientThatLeavesBeforeTheAnswerWithdrawsItsQuestion) {
  host_never_answers();
  limits.handshake_reply = 300ms;  // the client gives up long before the host's limit
  auto impatient = std::make_shared<FakeJoinServices>();
  auto result = join(impatient, "Ann");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, JoinCollaborationServerError::Kind::Timeout);
  // The question is withdrawn before the host's user is told why.
  EXPECT_TRUE(eventually([&] { return host->questions_withdrawn() == 1 && !host->withdrawals().empty(); }));
  EXPECT_EQ(host->questions_open(), 0);
  EXPECT_EQ(host->withdrawals(),
            std::vector<std::string>{"pc-Ann stopped asking to join as \"Ann\" before the request was answered."});
}

// Connections that never finish their handshake hold up nobody: a client
// that joins meanwhile is admitted at once, while they are still open.
TEST_F(CollaborationTest, IdleConnectionsDoNotKeepAJoiningClientWaiting) {
  limits.upgrade = 60s;
  limits.introduction = 60s;
  restart_hosting();
  boost::asio::io_context io;
  const boost::asio::ip::tcp::endpoint host_port{boost::asio::ip::make_address_v4("127.0.0.1"), hosting->port};
  // One that upgraded and never introduced itself, three that never asked
  // for the upgrade, and one that stopped half way through its request.
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> silent(io);
  silent.next_layer().connect(host_port);
  silent.handshake("127.0.0.1", "/");
  std::vector<boost::asio::ip::tcp::socket> idle;
  for (int i = 0; i < 4; ++i) idle.emplace_back(io).connect(host_port);
  boost::asio::write(idle.back(), boost::asio::buffer(std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n")));

  auto services = std::make_shared<FakeJoinServices>();
  auto result = join(services, "Ann");
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(host->client_ids(), std::vector<std::string>{"Client-1"});
  // None of them was closed to make way.
  for (auto& socket : idle) {
    socket.non_blocking(true);
    char byte;
    boost::system::error_code error;
    socket.read_some(boost::asio::buffer(&byte, 1), error);
    EXPECT_EQ(error, boost::asio::error::would_block);
  }
}

// Each question waits on its own; clients are admitted in the order their
// user admitted them.
TEST_F(CollaborationTest, AQuestionStillOpenDoesNotHoldUpTheNextClient) {
  auto admit_ann = std::make_shared<runtime::CancellationSource>();
  host->approval = [admit_ann](JoinRequest request) -> Task<bool> {
    if (request.username == "Ann") co_await runtime::wait_cancelled(admit_ann->token());
    co_return true;
  };
  auto ann_services = std::make_shared<FakeJoinServices>();
  std::thread ann([&] { EXPECT_TRUE(join(ann_services, "Ann")); });
  ASSERT_TRUE(eventually([&] { return host->questions_open() == 1; }));
  auto bea = joined("Bea");
  ASSERT_TRUE(bea);
  EXPECT_EQ(host->client_ids(), std::vector<std::string>{"Client-1"});
  admit_ann->cancel();
  ann.join();
  EXPECT_EQ(host->client_ids(), (std::vector<std::string>{"Client-1", "Client-2"}));
  EXPECT_TRUE(eventually([&] { return host->presence() == std::vector<std::string>{"Ann", "Bea", "Zoe"}; }));
}

TEST_F(CollaborationTest, AClientOfAnotherVersionIsClosedWithoutAWord) {
  auto services = std::make_shared<FakeJoinServices>();
  auto result = join(services, "Ann", "1.0.0-beta");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "Failed to receive collaboration bootstrap: Host sent an invalid username handshake");
  EXPECT_TRUE(host->join_requests().empty());
}

TEST_F(CollaborationTest, NothingListeningIsAConnectionError) {
  const auto port = hosting->port;
  hosting.reset();  // the listener closes
  ASSERT_TRUE(eventually([&] {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket probe(io);
    boost::system::error_code error;
    probe.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port}, error);
    return bool(error);
  }));
  JoinSettings settings{"127.0.0.1", port, "pc", "Ann", "1.0.0", runtime.executor(), limits};
  auto result = run_on(runtime.executor(), join_collaboration_server(std::move(settings), std::make_shared<FakeJoinServices>()));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "Failed to connect to signaling server: Connection refused");
}

TEST_F(CollaborationTest, StoppingTheHostEndsEachClientsSessionWithAMessage) {
  auto ann = joined("Ann");
  auto bea = joined("Bea");
  hosting.reset();
  host->stop_hosting();  // releases every client's guard
  for (const auto& client : {ann, bea}) {
    EXPECT_TRUE(eventually([&] { return !client->is_client(); }));
    EXPECT_EQ(client->session_ends(), std::vector<std::string>{kServerClosedText});
  }
}

TEST_F(CollaborationTest, AClientThatLeavesEndsOnlyItsOwnSession) {
  auto ann = joined("Ann");
  auto bea = joined("Bea");
  ann->leave();
  EXPECT_TRUE(eventually([&] { return host->presence() == std::vector<std::string>{"Bea", "Zoe"}; }));
  EXPECT_TRUE(eventually([&] { return bea->presence() == std::vector<std::string>{"Bea", "Zoe"}; }));
  EXPECT_TRUE(ann->session_ends().empty());
  host->edit(CrdtDocKind::Show, "after", "Ann left");
  EXPECT_TRUE(eventually([&] { return bea->replicas.value(CrdtDocKind::Show, "after") == "Ann left"; }));
  EXPECT_TRUE(bea->is_client());
  // Client ids are not reused while the host runs.
  auto cy = joined("Cy");
  EXPECT_TRUE(eventually([&] { return host->client_ids() == std::vector<std::string>{"Client-2", "Client-3"}; }));
}

// A host that admits a client and then goes silent: it neither reads nor
// answers pings, as when the network drops away under it.
Task<void> silent_host(boost::asio::ip::tcp::acceptor& acceptor, FakeHostDocument& document) {
  namespace websocket = boost::beast::websocket;
  auto socket = co_await acceptor.async_accept(boost::asio::use_awaitable);
  websocket::stream<boost::beast::tcp_stream> ws(std::move(socket));
  co_await ws.async_accept(boost::asio::use_awaitable);
  boost::beast::flat_buffer introduction;
  co_await ws.async_read(introduction, boost::asio::use_awaitable);
  const WsTextMessageStruct accepted = UsernameAcceptedMessage{"Ann"};
  ws.text(true);
  co_await ws.async_write(boost::asio::buffer(to_text(accepted)), boost::asio::use_awaitable);
  ws.binary(true);
  const std::vector<Bytes> frames{
      encode_pdf_frame(document.pdf),
      encode_network_crdt_update_v2(CrdtDocKind::Show, {}, *document.replicas.doc(CrdtDocKind::Show)->export_snapshot()),
      encode_network_crdt_update_v2(CrdtDocKind::Session, {},
                                    *document.replicas.doc(CrdtDocKind::Session)->export_snapshot()),
  };
  for (const auto& frame : frames) co_await ws.async_write(boost::asio::buffer(frame), boost::asio::use_awaitable);
  co_await runtime::sleep_for(std::chrono::hours(1));
}

TEST_F(CollaborationTest, AClientNoticesAHostThatWentSilentAndEndsItsSessionWithAMessage) {
  limits.idle = 600ms;
  boost::asio::ip::tcp::acceptor acceptor(runtime.executor(), {boost::asio::ip::make_address_v4("127.0.0.1"), 0});
  runtime::spawn(runtime.executor(), silent_host(acceptor, *host), "silent host");
  auto services = std::make_shared<FakeJoinServices>();
  JoinSettings settings{"127.0.0.1", acceptor.local_endpoint().port(), "pc", "Ann", "1.0.0", runtime.executor(), limits};
  auto result = run_on(runtime.executor(), join_collaboration_server(std::move(settings), services));
  ASSERT_TRUE(result) << result.error().text();
  auto ann = services->document;
  EXPECT_TRUE(eventually([&] { return !ann->is_client(); }));
  EXPECT_EQ(ann->session_ends(), std::vector<std::string>{kConnectionLostText});
}

}  // namespace
}  // namespace crdt_backend::testing
