/*
 * Runs a multicast DNS browse as one background task on a strand of its own. One loop repeats the
 * PTR question while another decodes incoming packets, filters them and queues the matches in a
 * bounded channel, from which the returned object reads. The task owns the socket; the caller
 * holds only the channel and a guard whose destruction cancels the task's token. The one-shot
 * query is separate: it blocks, uses a plain socket of its own and reads no answers.
 */
#include "crdt_backend/mdns/browser.hpp"

#include <algorithm>
#include <iterator>

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/strand.hpp>

#include "crdt_backend/mdns/mdns_socket.hpp"
#include "logging/log.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"
#include "runtime/wait_cancelled.hpp"

namespace crdt_backend::mdns {

using runtime::Task;
namespace {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

// Responses wait here for the reader; beyond this many, new ones are dropped.
constexpr std::size_t kQueuedResponses = 64;

const logging::Target& browse_log() {
  static const logging::Target target("orvelle::crdt_backend::mdns");
  return target;
}

// A live answer record must bear the name; a match in the other two sections alone does not count.
// Once one does, the live records of all three sections are taken whatever their names, since the
// SRV record is named after the instance, not the service type. A PTR answer for the name with an
// SRV record for port 7000 among the additionals thus gives port 7000.
std::optional<MdnsResponse> response_to(const DnsMessage& message, const DnsName& name) {
  if (!message.is_response()) return std::nullopt;
  const bool answers_name = std::any_of(message.answers.begin(), message.answers.end(),
                                        [&](const Record& r) { return r.name == name && r.ttl > 0; });
  if (!answers_name) return std::nullopt;
  MdnsResponse response;
  for (const auto* section : {&message.answers, &message.authorities, &message.additionals}) {
    // Goodbyes (a lifetime of 0) withdraw records; they announce nothing.
    std::copy_if(section->begin(), section->end(), std::back_inserter(response.records),
                 [](const Record& r) { return r.ttl > 0; });
  }
  for (const auto& record : response.records) {
    if (auto srv = record.srv()) {
      response.port = srv->port;
      break;
    }
  }
  return response;
}

// Never returns by itself: it ends when run_browse's group cancels it. Socket and name are
// references, so both must outlive this coroutine.
Task<void> ask_periodically(MdnsSocket& socket, const DnsName& name, std::chrono::steady_clock::duration interval) {
  const Bytes query = query_packet(name, PTR);
  for (;;) {
    for (const auto& interface : socket.interfaces()) socket.send_multicast(interface, query);
    co_await runtime::sleep_for(interval);
  }
}

Task<void> pass_on_responses(MdnsSocket& socket, const DnsName& name, runtime::Channel<MdnsResponse>& responses) {
  for (;;) {
    ReceivedPacket packet = co_await socket.receive();
    auto message = decode(packet.bytes);
    // Other programs' traffic reaches this port too, so an undecodable packet is skipped and does
    // not end the browse.
    if (!message) continue;
    auto response = response_to(*message, name);
    // try_send does not wait, so a slow reader costs responses but never holds up the socket.
    if (response && responses.try_send(*response) == runtime::TrySend::Full) {
      browse_log().debug("Dropped an mDNS response: the browse's reader is behind");
    }
  }
}

// The parameters are taken by value so that they live in this coroutine's frame, which both loops
// refer to. Neither loop finishes normally, so cancelling the token is what completes the group,
// and the loops are cancelled with it.
Task<void> run_browse(std::unique_ptr<MdnsSocket> socket, DnsName name, std::chrono::steady_clock::duration interval,
                      runtime::Channel<MdnsResponse> responses, runtime::CancellationToken token) {
  co_await (runtime::wait_cancelled(token) ||
            (ask_periodically(*socket, name, interval) && pass_on_responses(*socket, name, responses)));
  // Both loops have stopped by now, so neither can still be using the socket or the channel.
  socket->close();
  responses.close();
}

}  // namespace

util::Expected<std::unique_ptr<MdnsBrowse>, std::string> browse(runtime::Executor executor, const std::string& name,
                                                                std::chrono::steady_clock::duration interval) {
  // The socket and the task share this strand, which keeps the socket's rule of use from one
  // strand.
  auto strand = asio::make_strand(std::move(executor));
  auto socket = MdnsSocket::open(strand);
  if (!socket) return util::unexpected(std::move(socket.error()));
  runtime::Channel<MdnsResponse> responses(kQueuedResponses);
  runtime::CancellationSource source;
  runtime::CancellationToken token = source.token();
  runtime::spawn(strand, run_browse(std::move(*socket), DnsName::parse(name), interval, responses, std::move(token)),
                 "mdns browse");
  return std::make_unique<MdnsBrowse>(std::move(responses), runtime::DropGuard(source));
}

util::Expected<std::monostate, std::string> send_mdns_query(const std::string& name) {
  // Only synchronous calls follow, so this context is never run.
  asio::io_context io;
  asio::ip::udp::socket socket(io);
  boost::system::error_code error;
  socket.open(asio::ip::udp::v4(), error);
  if (!error) socket.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), 0), error);
  if (error) return util::unexpected(error.message());
  const timeval write_limit{5, 0};
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &write_limit, sizeof write_limit);
  const Bytes query = query_packet(DnsName::parse(name), PTR);
  socket.send_to(asio::buffer(query), asio::ip::udp::endpoint(asio::ip::make_address_v4(kMdnsGroup), kMdnsPort), 0,
                 error);
  if (error) return util::unexpected(error.message());
  browse_log().debug("Sent mDNS query for service type: {}", name);
  return std::monostate{};
}

}  // namespace crdt_backend::mdns
