// One show under a flood of OSC from one address (goal: at least 100,000
// datagrams/s for 60 s): "/orvelle/go" with a sequence number and
// "/orvelle/version" in turn, as a show controller gone wrong would send.
// Meanwhile, from elsewhere:
//
// - another address asks for one cue ten times a second (goal: at least
//   95 % answered within 50 ms);
// - a page sends an edit of the show twice a second, and the show is saved
//   every three seconds, both as the document actor's messages (goal: each
//   answered within 100 ms);
// - the resident size of the process (the core) is sampled every second
//   (goal: flat), and the events the core sends towards the pages are
//   counted (what the web processes would have to take in).
//
// OSC_FLOOD_SECONDS sets the length (default 60), OSC_FLOOD_RATE the rate
// aimed at (default 120,000 datagrams/s).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "crdt_state/crdt_doc_type.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "state/document/instance_actor.hpp"
#include "window_labels/window_labels.hpp"

#include "osc_peers.hpp"
#include "osc_show.hpp"

namespace {

using namespace osc_bench;
using Seconds = std::chrono::duration<double>;

constexpr const char* kScript = "Document:1-Pdf";
constexpr const char* kLog = "Document:1-OscLog";

int env_or(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

// What the core sent towards the pages, by event.
struct EventCounts {
  std::mutex mutex;
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> by_event;  // count, payload bytes
  void add(const events::Delivery& delivery) {
    const std::size_t bytes = delivery.payload_json.empty() && delivery.payload ? delivery.payload->dump().size()
                                                                                : delivery.payload_json.size();
    std::lock_guard lock(mutex);
    auto& entry = by_event[delivery.event];
    entry.first += 1;
    entry.second += bytes;
  }
};

// The pages' side of the show document: a replica that makes edits the way a
// page sends them.
class PageReplica {
 public:
  explicit PageReplica(OscShow& show) : show_(show) {
    const auto snapshot = show.ask(document_state::GetCrdtBinarySnapshot{crdt_state::CrdtDocKind::Show}).value();
    doc_ = crdt_state::CrdtDocType::initialize_from_snapshot(snapshot).value();
    sent_ = doc_->oplog_vv();
  }
  // One edit of the first cue's notes, as the page's update.
  document_state::ProcessInternalCrdtUpdate edit(int round) {
    doc_->with_document([&](crdt::Document& doc) {
      auto cue = doc.get_list("cues").get(0);
      (void)std::get<crdt::Map>(*cue).set("cueNotes", crdt::Scalar{"Edited " + std::to_string(round)});
    });
    doc_->commit();
    document_state::ProcessInternalCrdtUpdate message;
    message.update = doc_->export_updates(sent_).value();
    sent_ = doc_->oplog_vv();
    message.vv = sent_.encode();
    message.window = *window_labels::parse_window_label(kScript);
    message.kind = crdt_state::CrdtDocKind::Show;
    return message;
  }

 private:
  OscShow& show_;
  crdt_state::SharedCrdtDoc doc_;
  crdt::VersionVector sent_;
};

struct Flood {
  std::atomic<bool> running{true};
  std::atomic<std::uint64_t> sent{0};
};

void flood(std::uint16_t port, double rate, Flood& state) {
  UdpClient client;
  const osc::Bytes version = osc::encode_message({"/orvelle/version", {}}).value();
  const auto start = Clock::now();
  for (std::uint64_t i = 0; state.running.load(std::memory_order_relaxed); ++i) {
    const auto due = start + std::chrono::duration_cast<Clock::duration>(Seconds(static_cast<double>(i) / rate));
    while (Clock::now() < due) {
    }
    if (i % 2 == 0) {
      client.send(port, osc::Message{"/orvelle/go", {static_cast<std::int32_t>(i)}});
    } else {
      client.send_bytes(port, version);
    }
    state.sent.fetch_add(1, std::memory_order_relaxed);
  }
}

double share_within(const std::vector<double>& values_ms, double limit_ms, std::size_t asked) {
  if (asked == 0) return 0;
  return 100.0 * static_cast<double>(std::count_if(values_ms.begin(), values_ms.end(),
                                                   [&](double v) { return v <= limit_ms; })) /
         static_cast<double>(asked);
}

}  // namespace

int main() {
  logging::set_level(spdlog::level::critical);
  const int seconds = env_or("OSC_FLOOD_SECONDS", 60);
  const double rate = env_or("OSC_FLOOD_RATE", 120000);
  const auto folder = std::filesystem::temp_directory_path() / ("orvelle-osc-flood-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "Flood.shw";

  EventCounts events;
  OscShow show(free_port(), cue_show(2000), kScript, [&](events::EventBus& bus) {
    bus.set_sink([&](events::Delivery delivery) { events.add(delivery); });
    (void)bus.listen(kScript, std::string(events::kOscUiBehavior), 1, kScript);
    (void)bus.listen(kScript, events::crdt_update_event(1), 2, std::nullopt);
    (void)bus.listen(kLog, std::string(events::kOscLogMessage), 3, kLog);
    (void)bus.listen(kLog, std::string(events::kOscSendLogMessage), 4, kLog);
  }, file);
  PageReplica page(show);
  const auto saved_show = cue_show(2000);

  std::printf("one show of 2,000 cues flooded for %d s at %.0f datagrams/s from one address (%s)\n\n", seconds, rate,
              load_average().c_str());
  Flood state;
  std::thread flooder([&] { flood(show.port(), rate, state); });

  UdpClient other(50);
  std::vector<double> other_ms, page_ms, save_ms, resident;
  std::size_t other_asked = 0;
  const osc::Message get_one{"/orvelle/cue/index/1/get", {}};
  const auto start = Clock::now();
  auto next_page = start, next_save = start, next_sample = start;
  int round = 0;
  while (Clock::now() - start < std::chrono::seconds(seconds)) {
    const auto asked = Clock::now();
    other.send(show.port(), get_one);
    ++other_asked;
    // A late answer to an earlier request may come first: wait for this one.
    for (;;) {
      auto reply = other.receive();
      if (!reply) break;
      if (reply->address == "/orvelle/reply/cue/index/1/get") {
        other_ms.push_back(micros_since(asked) / 1000);
        break;
      }
    }
    const auto now = Clock::now();
    if (now >= next_page) {
      auto message = page.edit(++round);
      const auto t = Clock::now();
      (void)run_on(show.executor(), show.actor().ask(std::move(message)));
      page_ms.push_back(micros_since(t) / 1000);
      next_page = now + std::chrono::milliseconds(500);
    }
    if (now >= next_save) {
      document_state::SaveShwFile save{saved_show, std::nullopt, file};
      const auto t = Clock::now();
      (void)run_on(show.executor(), show.actor().ask(std::move(save)));
      save_ms.push_back(micros_since(t) / 1000);
      next_save = now + std::chrono::seconds(3);
    }
    if (now >= next_sample) {
      resident.push_back(resident_mb());
      next_sample = now + std::chrono::seconds(1);
    }
    std::this_thread::sleep_until(asked + std::chrono::milliseconds(100));
  }
  state.running = false;
  flooder.join();
  const double took = Seconds(Clock::now() - start).count();
  const auto counters = show.ask(document_state::GetOscServerCounters{});

  std::printf("flood: %.0f datagrams/s sent; the server read %llu, dropped %llu (%s)\n",
              static_cast<double>(state.sent.load()) / took, static_cast<unsigned long long>(counters.received),
              static_cast<unsigned long long>(counters.dropped), load_average().c_str());
  const Spread other_spread = spread_of(other_ms);
  const double within = share_within(other_ms, 50, other_asked);
  std::printf("another address, one cue's get 10 times a second: %zu of %zu answered, %.1f %% within 50 ms "
              "(goal >= 95 %%) %s; median %.1f ms, p99 %.1f ms\n",
              other_ms.size(), other_asked, within, within >= 95 ? "met" : "NOT MET", other_spread.p50,
              other_spread.p99);
  const Spread page_spread = spread_of(page_ms), save_spread = spread_of(save_ms);
  std::printf("a page's edit (%zu): median %.1f ms, largest %.1f ms (goal <= 100 ms) %s\n", page_spread.count,
              page_spread.p50, page_spread.max, page_spread.max <= 100 ? "met" : "NOT MET");
  std::printf("a save (%zu): median %.1f ms, largest %.1f ms (goal <= 100 ms) %s\n", save_spread.count,
              save_spread.p50, save_spread.max, save_spread.max <= 100 ? "met" : "NOT MET");
  if (resident.size() > 2) {
    const double settled = resident[2];
    const double peak = *std::max_element(resident.begin(), resident.end());
    std::printf("core resident size: %.0f MB after 2 s, %.0f MB at most, %.0f MB at the end (goal: flat)\n", settled,
                peak, resident.back());
  }
  std::printf("events towards the pages, per second of flood:\n");
  for (const auto& [name, entry] : events.by_event) {
    std::printf("  %-26s %10.0f events/s %12.0f bytes/s\n", name.c_str(), static_cast<double>(entry.first) / took,
                static_cast<double>(entry.second) / took);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
