// The OSC API of one show against a bare liblo request/reply pair (a
// python3-liblo server answering every message at once with a reply as long
// as the show's) in the same run:
//
// - round trips from a UDP client on loopback of "/orvelle/version",
//   "/orvelle/cues/get" on shows of 6 and 2,000 cues and the "get" of one
//   cue, the show and the pair taking turns in blocks so that both meet the
//   same load (goal: median within 1.5x and 99th percentile within 3x of
//   the pair's);
// - the time the core spends on one request, from the document actor taking
//   a batch of them to its last reply sent, for the "get" and the "set" of
//   one cue on 2,000 and 100,000 cues (goals: get 0.2 ms and 1 ms, set 1 ms),
//   and the bytes of the update one "set" of a cue's notes sends to the
//   pages and peers (goal: under 1 KB); and of "/orvelle/cues/get" on 2,000
//   cues, whose list is refused as larger than a datagram (as a get, 0.2 ms);
// - the same for the rate search's workload ("/orvelle/go" and
//   "/orvelle/cues/get" in turn on 6 cues, as osc_bench sends it): 12 us a
//   message is the 83,000 a second oscdump holds on an idle machine.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "state/document/instance_actor.hpp"

#include "osc_peers.hpp"
#include "osc_show.hpp"

namespace {

using namespace osc_bench;
using Json = nlohmann::ordered_json;

constexpr int kRounds = 400;
constexpr int kBlock = 20;

// A show with its server on loopback, a script window listening for the
// updates the core sends to the pages.
class Show {
 public:
  explicit Show(file_struct::ShowFile show)
      : show_(free_port(), std::move(show), "Document:1-Pdf", [this](events::EventBus& bus) {
          bus.set_sink([this](events::Delivery delivery) {
            if (delivery.event != events::crdt_update_event(1)) return;
            const Json payload = delivery.payload ? *delivery.payload : Json::parse(delivery.payload_json);
            const Json& update = payload["update"];
            std::size_t size = 0;
            if (update.is_binary()) size = update.get_binary().size();
            else if (update.is_object() && update.contains("bytes")) size = update["bytes"].size();
            std::lock_guard lock(mutex_);
            update_sizes_.push_back(size);
          });
          (void)bus.listen("Document:1-Pdf", events::crdt_update_event(1), 1, std::nullopt);
        }) {}
  std::uint16_t port() const { return show_.port(); }
  OscShow& core() { return show_; }
  std::vector<std::size_t> take_update_sizes() {
    std::lock_guard lock(mutex_);
    return std::exchange(update_sizes_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::size_t> update_sizes_;
  OscShow show_;  // last: its bus writes into the members above
};

osc::Message get_of_cue(int n) { return {"/orvelle/cue/id/" + cue_id(n) + "/get", {}}; }
osc::Message set_notes_of_cue(int n, int round) {
  return {"/orvelle/cue/id/" + cue_id(n) + "/set", {R"({"cueNotes":"Standby )" + std::to_string(round) + R"("})"}};
}

// One request and its reply, in microseconds; nothing when no reply came.
std::optional<double> round_trip(UdpClient& client, std::uint16_t port, const osc::Message& request) {
  const auto start = Clock::now();
  client.send(port, request);
  if (!client.receive()) return std::nullopt;
  return micros_since(start);
}

// The reply's address and first argument's length, as the show answers.
std::pair<std::string, std::size_t> reply_of(std::uint16_t port, const osc::Message& request) {
  UdpClient client;
  client.send(port, request);
  auto reply = client.receive();
  if (!reply || reply->args.empty()) return {"(none)", 0};
  const auto* text = std::get_if<std::string>(&reply->args.back().value);
  return {reply->address, text ? text->size() : 0};
}

struct Pair {
  Spread show, bare;
  int lost = 0;
};

// The show and the bare pair in turns of `kBlock` rounds.
Pair compare(std::uint16_t show_port, std::uint16_t bare_port, const osc::Message& request) {
  UdpClient show_client, bare_client;
  std::vector<double> show_us, bare_us;
  int lost = 0;
  for (int done = 0; done < kRounds; done += kBlock) {
    for (int i = 0; i < kBlock; ++i) {
      if (auto us = round_trip(show_client, show_port, request)) show_us.push_back(*us);
      else ++lost;
    }
    for (int i = 0; i < kBlock; ++i) {
      if (auto us = round_trip(bare_client, bare_port, request)) bare_us.push_back(*us);
      else ++lost;
    }
  }
  return {spread_of(show_us), spread_of(bare_us), lost};
}

// Per-request time in the core: batches of requests handed to the document
// actor as the server hands them over, each batch sized to take a few tens
// of milliseconds, until `budget` has passed or `most` were handled.
Spread core_micros(Show& show, const std::function<osc::Message(int)>& request, std::chrono::seconds budget, int most) {
  UdpClient sink;  // where replies go; nothing reads them
  std::vector<double> per_request;
  int batch = 1, sent = 0;
  const auto until = Clock::now() + budget;
  while (Clock::now() < until && sent < most) {
    std::vector<osc::InboundPacket> packets;
    for (int i = 0; i < batch; ++i) packets.push_back({osc::Packet{request(sent + i)}, sink.endpoint()});
    const auto start = Clock::now();
    show.core().ask(document_state::HandleOscPackets{std::move(packets)});
    const double us = micros_since(start);
    per_request.push_back(us / batch);
    sent += batch;
    if (us < 20'000) batch = std::min(batch * 2, 512);
  }
  return spread_of(per_request);
}

void print_round_trips(const char* name, const Pair& pair) {
  const double median = pair.bare.p50 > 0 ? pair.show.p50 / pair.bare.p50 : 0;
  const double tail = pair.bare.p99 > 0 ? pair.show.p99 / pair.bare.p99 : 0;
  std::printf("%-34s %9.0f us %9.0f us %9.0f us %9.0f us %7.2fx %s %7.2fx %s %5d\n", name, pair.show.p50, pair.show.p99,
              pair.bare.p50, pair.bare.p99, median, median <= 1.5 ? "met" : "NOT", tail, tail <= 3 ? "met" : "NOT",
              pair.lost);
}

void print_core(const char* name, const Spread& spread, double goal_us) {
  std::printf("%-40s %10.1f us %10.1f us %8zu   goal %6.0f us %s\n", name, spread.p50, spread.p99, spread.count,
              goal_us, spread.p50 <= goal_us ? "met" : "NOT MET");
}

}  // namespace

int main() {
  logging::set_level(spdlog::level::critical);
  std::printf("OSC API of one show against a bare python3-liblo request/reply pair (%s)\n\n", load_average().c_str());

  const int middle = 1000;
  Show small(cue_show(6));
  Show large(cue_show(2000));
  const osc::Message version{"/orvelle/version", {}};
  const osc::Message cues{"/orvelle/cues/get", {}};

  // The pair answers each address with a reply as long as the show's.
  std::map<std::string, std::size_t> sizes;
  std::printf("the show's replies:\n");
  for (auto [name, port, request] : {std::tuple{"version (6 cues)", small.port(), version},
                                     std::tuple{"cues/get (6 cues)", small.port(), cues},
                                     std::tuple{"cues/get (2,000 cues)", large.port(), cues},
                                     std::tuple{"get one cue (2,000 cues)", large.port(), get_of_cue(middle)}}) {
    const auto [address, size] = reply_of(port, request);
    std::printf("  %-26s on %s, %zu bytes\n", name, address.c_str(), size);
    sizes[request.address] = std::max(sizes[request.address], size);
  }
  LibloReplier bare(free_port(), sizes);

  std::printf("\nround trips on loopback, %d each, in turns of %d (goals: median <= 1.5x, p99 <= 3x the pair's)\n",
              kRounds, kBlock);
  std::printf("%-34s %12s %12s %12s %12s %11s %11s %5s\n", "request", "show p50", "show p99", "pair p50", "pair p99",
              "p50 ratio", "p99 ratio", "lost");
  print_round_trips("/orvelle/version (6 cues)", compare(small.port(), bare.port(), version));
  print_round_trips("/orvelle/cues/get (6 cues)", compare(small.port(), bare.port(), cues));
  print_round_trips("/orvelle/cues/get (2,000 cues)", compare(large.port(), bare.port(), cues));
  print_round_trips("get one cue (2,000 cues)", compare(large.port(), bare.port(), get_of_cue(middle)));

  std::printf("\nin the core, per request (batches handed to the document actor; %s)\n", load_average().c_str());
  std::printf("%-40s %13s %13s %8s\n", "request", "median", "p99", "batches");
  auto get = [&](int) { return get_of_cue(middle); };
  auto set = [&](int round) { return set_notes_of_cue(middle, round); };
  auto go_or_cues = [&](int n) { return n % 2 == 0 ? osc::Message{"/orvelle/go", {n}} : cues; };
  print_core("go and cues/get in turn (6 cues)", core_micros(small, go_or_cues, std::chrono::seconds(3), 200000), 12);
  print_core("get one cue (2,000 cues)", core_micros(large, get, std::chrono::seconds(3), 20000), 200);
  // Larger than a datagram: answered with the error reply.
  print_core("cues/get (2,000 cues)", core_micros(large, [&](int) { return cues; }, std::chrono::seconds(3), 20000), 200);
  (void)large.take_update_sizes();
  print_core("set one cue's notes (2,000 cues)", core_micros(large, set, std::chrono::seconds(3), 20000), 1000);
  std::vector<std::size_t> updates = large.take_update_sizes();
  {
    const int many = std::getenv("OSC_BENCH_LARGE_CUES") ? std::atoi(std::getenv("OSC_BENCH_LARGE_CUES")) : 100000;
    const auto start = Clock::now();
    Show huge(cue_show(many));
    std::printf("(a show of %d cues built in %.1f s; resident %.0f MB)\n", many, micros_since(start) / 1e6,
                resident_mb());
    auto huge_get = [&](int) { return get_of_cue(many / 2); };
    auto huge_set = [&](int round) { return set_notes_of_cue(many / 2, round); };
    char name[64];
    std::snprintf(name, sizeof name, "get one cue (%d cues)", many);
    print_core(name, core_micros(huge, huge_get, std::chrono::seconds(5), 20000), 1000);
    std::snprintf(name, sizeof name, "set one cue's notes (%d cues)", many);
    (void)huge.take_update_sizes();
    print_core(name, core_micros(huge, huge_set, std::chrono::seconds(5), 20000), 1000);
    const auto huge_updates = huge.take_update_sizes();
    updates.insert(updates.end(), huge_updates.begin(), huge_updates.end());
  }
  std::sort(updates.begin(), updates.end());
  const std::size_t median = updates.empty() ? 0 : updates[updates.size() / 2];
  const std::size_t largest = updates.empty() ? 0 : updates.back();
  std::printf("\nupdate of one cue's notes set (%zu updates): median %zu bytes, largest %zu bytes (goal: under 1024) %s\n",
              updates.size(), median, largest, largest > 0 && largest < 1024 ? "met" : "NOT MET");
  std::printf("(%s)\n", load_average().c_str());
  return 0;
}
