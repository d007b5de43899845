/*
 * Claims an instance name and a host name on the local network, announces the service under them
 * and answers queries for it. Two coroutines race against cancellation: lifecycle() probes,
 * announces and renames, while receive_loop() reads packets and sets the conflict flags that
 * lifecycle() looks at after each sleep or wake-up. Both run on one strand, so the flags are plain
 * bools; the names have a mutex and announced_ is atomic because the registration reads them from
 * outside. register_service() opens the socket, starts the responder and hands back a registration
 * whose guard ends it.
 */
#include "crdt_backend/mdns/responder.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <tuple>

#include <unistd.h>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/strand.hpp>

#include "crdt_backend/mdns/mdns_socket.hpp"
#include "logging/log.hpp"
#include "runtime/channel.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"
#include "runtime/wait_cancelled.hpp"

namespace crdt_backend::mdns {

using runtime::Task;
namespace {

using namespace boost::asio::experimental::awaitable_operators;
using namespace std::chrono_literals;

// Record lifetimes: names of hosts change more often than services.
constexpr std::uint32_t kHostTtl = 120;
constexpr std::uint32_t kServiceTtl = 4500;
// Legacy (non-5353) queriers get short-lived answers.
constexpr std::uint32_t kLegacyTtl = 10;
// Three rounds of 250 ms after a random start of 0 to 250 ms: an uncontested name is ours after
// about 750 to 1000 ms.
constexpr int kProbes = 3;
constexpr auto kProbeInterval = 250ms;
constexpr auto kTieBreakPause = 1s;
constexpr auto kAnnouncementInterval = 1s;
// After this many conflicts in a row, probing slows down (RFC 6762 8.1).
constexpr int kConflictsBeforeSlowing = 15;
constexpr auto kSlowProbePause = 5s;

const logging::Target& mdns_log() {
  static const logging::Target target("orvelle::crdt_backend::mdns");
  return target;
}

// Ordering for simultaneous probes: class, type, then data.
bool lexicographically_less(std::vector<Record> ours, std::vector<Record> theirs) {
  // std::cref keeps the tuple from copying the record data for every comparison of the sort.
  const auto by_key = [&](const Record& a, const Record& b) {
    return std::make_tuple(a.record_class(), a.type, std::cref(a.rdata)) <
           std::make_tuple(b.record_class(), b.type, std::cref(b.rdata));
  };
  std::sort(ours.begin(), ours.end(), by_key);
  std::sort(theirs.begin(), theirs.end(), by_key);
  return std::lexicographical_compare(ours.begin(), ours.end(), theirs.begin(), theirs.end(), by_key);
}

}  // namespace

std::string renamed_instance(const std::string& base, int attempt) {
  return base + " (" + std::to_string(attempt) + ")";
}

std::string local_host_label() {
  // The zeroed buffer and the size less one keep the name terminated even when the system cuts it
  // short.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "orvelle";
  std::string label(name);
  // "studio.example.net" becomes "studio"; without a dot, find() gives npos and the whole name
  // stays. The cut at 63 below is the longest label DNS allows.
  label = label.substr(0, label.find('.'));
  return label.empty() ? "orvelle" : label.substr(0, 63);
}

// Has to be owned by a shared_ptr, since run() and the delayed answers call shared_from_this().
// Apart from the three public getters, its methods belong on the strand.
class Responder : public std::enable_shared_from_this<Responder> {
 public:
  // service_name_ and base_host_ are built from service_, so service_ must stay declared before
  // them; set_names() in turn needs service_name_.
  Responder(runtime::Executor strand, std::unique_ptr<MdnsSocket> socket, ServiceDescription service)
      : strand_(std::move(strand)),
        socket_(std::move(socket)),
        service_(std::move(service)),
        service_name_(DnsName::parse(service_.service_type + ".local")),
        base_host_(service_.host_label.empty() ? local_host_label() : service_.host_label),
        random_(std::random_device{}()) {
    set_names(service_.instance_name, base_host_);
  }

  // Neither loop returns by itself, so cancellation is the normal way out. The operators cancel
  // both loops and wait for them to finish, so the goodbye below does not overlap with a probe or
  // an announcement.
  Task<void> run(runtime::CancellationToken token) {
    auto self = shared_from_this();
    co_await (runtime::wait_cancelled(token) || (lifecycle() && receive_loop()));
    // The goodbye is the usual announcement with a lifetime of 0, which tells caches to drop the
    // records. Names still being probed were not announced and need none.
    if (announced_) {
      for (const auto& interface : socket_->interfaces()) socket_->send_multicast(interface, announcement(interface, 0));
    }
    // No suspension lies between this and the close, so a delayed answer that wakes later sees
    // false and leaves the closed socket alone.
    announced_ = false;
    socket_->close();
  }

  std::string instance_label() const {
    std::lock_guard lock(names_mutex_);
    return instance_label_;
  }
  std::string host_label() const {
    std::lock_guard lock(names_mutex_);
    return host_.text();
  }
  bool announced() const { return announced_; }

 private:
  // Called by the constructor and then on the strand alone. That is why strand code may read
  // instance_ and host_ without the lock, which is there for getters called from other threads.
  void set_names(const std::string& instance, const std::string& host) {
    std::lock_guard lock(names_mutex_);
    instance_label_ = instance;
    instance_ = service_name_.child(instance);
    host_ = DnsName::parse(host + ".local");
  }

  // Every record of ours as answered on `interface`.
  std::vector<Record> records(const NetworkInterface& interface) const {
    // The first record answers queries that list the service types of a network. The records that
    // depend on the host, SRV and A, get the short lifetime, and A carries the address of the
    // interface asked about, so each network sees one it can reach.
    return {
        ptr_record(DnsName::parse("_services._dns-sd._udp.local"), service_name_, kServiceTtl),
        ptr_record(service_name_, instance_, kServiceTtl),
        srv_record(instance_, SrvData{0, 0, service_.port, host_}, kHostTtl),
        txt_record(instance_, service_.txt, kServiceTtl),
        a_record(host_, interface.address, kHostTtl, true),
    };
  }

  // The records only we may hold under our names.
  std::vector<Record> unique_records(const NetworkInterface& interface, const DnsName& name) const {
    std::vector<Record> found;
    for (auto& record : records(interface)) {
      // cache_flush() marks a record as ours alone; answer() uses the same test to tell shared
      // replies from unique ones.
      if (record.cache_flush() && record.name == name) found.push_back(std::move(record));
    }
    return found;
  }

  // Without a ttl each record keeps its own lifetime; 0 turns the message into a goodbye.
  Bytes announcement(const NetworkInterface& interface, std::optional<std::uint32_t> ttl) const {
    DnsMessage message;
    message.flags = kResponseFlags;
    message.answers = records(interface);
    if (ttl) {
      for (auto& record : message.answers) record.ttl = *ttl;
    }
    return encode(message);
  }

  void send_probes() {
    for (const auto& interface : socket_->interfaces()) {
      DnsMessage probe;
      // Type ANY, because a record of whatever type under the name matters. In a question the top
      // class bit asks for a unicast reply.
      probe.questions.push_back({instance_, ANY, kClassIn | kClassTopBit});
      probe.questions.push_back({host_, ANY, kClassIn | kClassTopBit});
      // The authority section carries the data we mean to claim, which a host probing at the same
      // moment compares with its own.
      probe.authorities = unique_records(interface, instance_);
      auto host_records = unique_records(interface, host_);
      probe.authorities.insert(probe.authorities.end(), host_records.begin(), host_records.end());
      socket_->send_multicast(interface, encode(probe));
    }
  }

  // One pass of the loop is one claim: probe, then either start over or announce and stay until a
  // conflict arrives. The attempt numbers live outside the loop, so a later rename goes on
  // counting instead of retrying a lost name.
  Task<void> lifecycle() {
    int conflicts = 0;
    int instance_attempt = 1, host_attempt = 1;
    for (;;) {
      // Flags from the previous names must not count against the new ones.
      conflict_instance_ = conflict_host_ = lost_tie_break_ = false;
      announced_ = false;
      probing_ = true;
      if (conflicts >= kConflictsBeforeSlowing) co_await runtime::sleep_for(kSlowProbePause);
      // A random start keeps machines switched on together from probing in step.
      co_await runtime::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 250)(random_)));
      bool clash = false;
      for (int round = 0; round < kProbes && !clash; ++round) {
        send_probes();
        co_await runtime::sleep_for(kProbeInterval);
        // receive_loop() can set the flags only while this coroutine sleeps, so they are read
        // after the pause. A conflict during the second round ends probing without a third.
        clash = conflict_instance_ || conflict_host_ || lost_tie_break_;
      }
      // A lost tie-break alone keeps the names and is not counted as a conflict. If the other host
      // does take the name, its response shows up as a real conflict in the next pass.
      if (clash && !conflict_instance_ && !conflict_host_) {
        co_await runtime::sleep_for(kTieBreakPause);  // another prober's claim wins for now
        continue;
      }
      if (clash) {
        ++conflicts;
        rename(instance_attempt, host_attempt);
        continue;
      }
      // From here receive_loop() passes queries to answer() instead of comparing them as rival
      // probes.
      probing_ = false;
      announced_ = true;
      mdns_log().info("Announcing \"{}\" on port {} as {}", instance_label(), service_.port, host_.text());
      for (int round = 0; round < 2; ++round) {
        for (const auto& interface : socket_->interfaces()) {
          socket_->send_multicast(interface, announcement(interface, std::nullopt));
        }
        if (round == 0) co_await runtime::sleep_for(kAnnouncementInterval);
      }
      // The count covers conflicts in a row, so a successful claim clears it. The loop below tests
      // the flags before it waits: a conflict may have come between the two announcements, and a
      // signal left over from probing may wake it for nothing.
      conflicts = 0;
      while (!conflict_instance_ && !conflict_host_) co_await wake_.receive();
      rename(instance_attempt, host_attempt);
    }
  }

  void rename(int& instance_attempt, int& host_attempt) {
    // Starts from the current names, so the one without a conflict stays as it is.
    std::string instance = instance_label();
    std::string host = host_.labels.empty() ? base_host_ : host_.labels.front();
    // Built from the name first asked for, so a second conflict gives "Name (3)" and not "Name (2)
    // (3)". The counter starts at 1 and rises first, which makes the first new name number 2;
    // hosts go "studio-2", "studio-3" likewise.
    if (conflict_instance_) instance = renamed_instance(service_.instance_name, ++instance_attempt);
    if (conflict_host_) host = base_host_ + "-" + std::to_string(++host_attempt);
    mdns_log().info("Name conflict in multicast DNS: trying \"{}\" on {}.local", instance, host);
    set_names(instance, host);
  }

  // Responses are checked for conflicts in every phase. Queries are compared as rival probes while
  // probing and answered only afterwards, since until then the names are not ours to answer for.
  Task<void> receive_loop() {
    for (;;) {
      ReceivedPacket packet = co_await socket_->receive();
      const NetworkInterface* interface = socket_->interface_by_index(packet.interface_index);
      // Packets from an interface the socket does not list are dropped, as there is no address to
      // answer with.
      if (!interface) continue;
      auto message = decode(packet.bytes);
      if (!message) continue;
      if (message->is_response()) {
        check_for_conflicts(*message, *interface);
      } else if (probing_) {
        check_simultaneous_probe(*message, *interface);
      } else {
        answer(*message, packet, *interface);
      }
    }
  }

  // Our own multicast may be heard on another interface with the first one's address in it, so
  // every local address counts as ours. The size test comes first because std::equal reads as many
  // bytes as data holds.
  bool is_our_address(const std::vector<std::uint8_t>& data) const {
    for (const auto& interface : socket_->interfaces()) {
      if (data.size() == 4 && std::equal(data.begin(), data.end(), interface.address.begin())) return true;
    }
    return false;
  }

  // Another responder claims one of our names with other data.
  void check_for_conflicts(const DnsMessage& message, const NetworkInterface& interface) {
    const auto ours = records(interface);
    for (const auto* section : {&message.answers, &message.authorities, &message.additionals}) {
      for (const auto& record : *section) {
        const bool known = std::any_of(ours.begin(), ours.end(), [&](const Record& r) { return r.same_data(record); });
        // Data equal to ours is our own echo or an agreeing copy, and a lifetime of 0 is a
        // goodbye; neither is a rival claim.
        if (known || record.ttl == 0) continue;
        // While probing, any foreign record under the instance name is a conflict; once announced,
        // only SRV and TXT are.
        if (record.name == instance_ && (probing_ || record.type == SRV || record.type == TXT)) {
          conflict_instance_ = true;
        }
        if (record.name == host_ && record.type == A && !is_our_address(record.rdata)) conflict_host_ = true;
      }
    }
    if (conflict_instance_ || conflict_host_) {
      // The flags carry the news and the signal merely wakes lifecycle(), so one pending signal
      // covers several conflicts.
      runtime::Unit signal;
      wake_.try_send(signal);
    }
  }

  // Two probes for one name at once: the lexicographically later data wins,
  // the other side waits and probes again.
  void check_simultaneous_probe(const DnsMessage& message, const NetworkInterface& interface) {
    for (const DnsName* name : {&instance_, &host_}) {
      std::vector<Record> theirs;
      for (const auto& record : message.authorities) {
        if (record.name == *name) theirs.push_back(record);
      }
      if (theirs.empty()) continue;
      auto ours = unique_records(interface, *name);
      // Multicast brings our own probe back; the same number of records with the same data is
      // taken for that echo.
      const bool echo = theirs.size() == ours.size() &&
                        std::all_of(theirs.begin(), theirs.end(), [&](const Record& r) {
                          return std::any_of(ours.begin(), ours.end(), [&](const Record& o) { return o.same_data(r); });
                        });
      if (!echo && lexicographically_less(std::move(ours), std::move(theirs))) lost_tie_break_ = true;
    }
  }

  // Collects the records asked for, adds those a querier will want next, then picks one of three
  // ways to send: directly to a plain DNS client, by multicast at once, or by multicast after a
  // short delay.
  void answer(const DnsMessage& query, const ReceivedPacket& packet, const NetworkInterface& interface) {
    const auto ours = records(interface);
    std::vector<Record> answers;
    const auto add = [&](std::vector<Record>& into, const Record& record) {
      const bool present = std::any_of(into.begin(), into.end(), [&](const Record& r) { return r.same_data(record); });
      if (!present) into.push_back(record);
    };
    for (const auto& question : query.questions) {
      for (const auto& record : ours) {
        if (!(record.name == question.name) || (question.type != ANY && question.type != record.type)) continue;
        // Known answers the querier still holds for long enough are left out.
        const bool known = std::any_of(query.answers.begin(), query.answers.end(), [&](const Record& k) {
          // Half the lifetime is the limit: a PTR of 4500 s is left out while the querier's copy
          // has at least 2250 s left, and sent again at 2000.
          return k.same_data(record) && k.ttl >= record.ttl / 2;
        });
        if (!known) add(answers, record);
      }
    }
    // Nothing asked for is ours, or the querier knows it all: stay silent.
    if (answers.empty()) return;
    std::vector<Record> additionals;
    for (const auto& given : answers) {
      for (const auto& record : ours) {
        // Saves the querier more round trips: a PTR for the service type brings the instance's SRV
        // and TXT along, and a PTR or an SRV brings the address.
        const bool follows = (given.type == PTR && given.name == service_name_ && record.name == instance_) ||
                             ((given.type == PTR || given.type == SRV) && record.type == A);
        const bool answered = std::any_of(answers.begin(), answers.end(), [&](const Record& r) { return r.same_data(record); });
        if (follows && !answered) add(additionals, record);
      }
    }
    DnsMessage response;
    response.flags = kResponseFlags;
    if (packet.from.port() != kMdnsPort) {
      // A plain DNS client: answer it directly, as ordinary DNS would.
      response.id = query.id;
      response.questions = query.questions;
      for (auto* section : {&answers, &additionals}) {
        for (auto& record : *section) {
          // An ordinary resolver expects a plain class, and it does not follow later multicast
          // updates, so lifetimes are cut to 10 s at most.
          record.klass = record.record_class();
          record.ttl = std::min(record.ttl, kLegacyTtl);
        }
      }
      response.answers = std::move(answers);
      response.additionals = std::move(additionals);
      socket_->send_to(packet.from, encode(response));
      return;
    }
    // One shared record delays the whole reply. If all are unique no other host should answer, so
    // there is nothing to spread out.
    const bool shared = std::any_of(answers.begin(), answers.end(), [](const Record& r) { return !r.cache_flush(); });
    response.answers = std::move(answers);
    response.additionals = std::move(additionals);
    Bytes bytes = encode(response);
    if (!shared) return socket_->send_multicast(interface, bytes);
    // Shared answers wait a little, so that many responders do not answer at once.
    const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 120)(random_));
    // The task holds its own copies of the interface and the bytes, because the packet and the
    // message are gone by the time it sends.
    runtime::spawn(
        strand_,
        [self = shared_from_this(), interface, bytes = std::move(bytes), delay]() -> Task<void> {
          co_await runtime::sleep_for(delay);
          // Within the delay the responder may have stopped or gone back to probing under new
          // names; these bytes would then be out of date.
          if (self->announced_) self->socket_->send_multicast(interface, bytes);
        },
        "mdns delayed answer");
  }

  runtime::Executor strand_;
  std::unique_ptr<MdnsSocket> socket_;
  ServiceDescription service_;
  DnsName service_name_;
  std::string base_host_;
  mutable std::mutex names_mutex_;
  std::string instance_label_;
  DnsName instance_;
  DnsName host_;
  std::minstd_rand random_;
  // Written on the strand, but read by the registration from whatever thread asks.
  std::atomic<bool> announced_{false};
  bool probing_ = true;
  bool conflict_instance_ = false;
  bool conflict_host_ = false;
  bool lost_tie_break_ = false;
  runtime::Channel<runtime::Unit> wake_{1};
};

MdnsRegistration::MdnsRegistration(std::shared_ptr<Responder> responder, runtime::DropGuard guard)
    : responder_(std::move(responder)), guard_(std::move(guard)) {}

// guard_ is declared last and so destroyed first: run() is told to stop while responder_ is still
// held.
MdnsRegistration::~MdnsRegistration() = default;

std::string MdnsRegistration::instance_name() const { return responder_->instance_label(); }
std::string MdnsRegistration::host_name() const { return responder_->host_label(); }
bool MdnsRegistration::announced() const { return responder_->announced(); }

util::Expected<std::unique_ptr<MdnsRegistration>, std::string> register_service(runtime::Executor executor,
                                                                                ServiceDescription service) {
  // The socket, both loops and the delayed answers share this strand, which stands in for a lock
  // on the responder's state.
  auto strand = boost::asio::make_strand(std::move(executor));
  auto socket = MdnsSocket::open(strand);
  if (!socket) return util::unexpected(std::move(socket.error()));
  auto responder = std::make_shared<Responder>(strand, std::move(*socket), std::move(service));
  runtime::CancellationSource source;
  runtime::CancellationToken token = source.token();
  // Probing goes on after this function returns, so the names read from the registration may still
  // change until announced() is true.
  runtime::spawn(strand, responder->run(std::move(token)), "mdns responder");
  return std::make_unique<MdnsRegistration>(responder, runtime::DropGuard(source));
}

}  // namespace crdt_backend::mdns
