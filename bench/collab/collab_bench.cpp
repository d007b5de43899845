// Collaboration over loopback WebSockets, measured at the endpoints with
// real replicas (the documents' actors and pages are not in the path):
//
//   join     a client joins a host whose show has 2,000 cues and a 50 MB
//            script PDF: connect, handshake, the bootstrap, and the client's
//            replicas made from the snapshots (goal: under 2 s);
//   latency  an edit on the host until it is imported by each of 1, 4 and 16
//            clients, and an edit on a client until the host imported it
//            (median and 99th percentile; goal: median under 20 ms at 16).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "crdt_state/session_doc.hpp"
#include "fake_documents.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "file_struct/show_file.hpp"
#include "logging/log.hpp"

namespace {

using namespace crdt_backend;
using namespace crdt_backend::testing;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// Runs a host and its clients in one process and times joins and single edits in both directions.
// One Bench owns the runtime, the host document and the running server, and its join() gives each
// measurement a connected client. The edit measurements keep one edit in flight: they stamp
// `sent`, make the edit, and go on only when the update callbacks have counted it in. Measurements
// share the host, so the join and host-edit ones wait for its client count to fall to zero before
// the next begins.
constexpr std::size_t kPdfBytes = 50u * 1024 * 1024;
constexpr int kCues = 2000;
constexpr int kJoins = 5;
constexpr int kEdits = 200;

// The fixed seed gives the same bytes in every run, and random bytes leave compression nothing to
// gain. The size is a multiple of 8, so the 8-byte steps fill the buffer to its end.
Bytes random_pdf() {
  std::mt19937_64 random(42);
  Bytes pdf(kPdfBytes);
  for (std::size_t i = 0; i + 8 <= pdf.size(); i += 8) {
    const std::uint64_t word = random();
    std::memcpy(pdf.data() + i, &word, 8);
  }
  return pdf;
}

file_struct::ShowFile show_of_cues() {
  using namespace file_struct;
  ShowFile show;
  for (int i = 0; i < kCues; ++i) {
    CueState cue;
    // The index is split over the last two bytes to keep ids distinct past 255: cue 1999 (0x07CF)
    // gets 7 in byte 14 and 207 in byte 15.
    cue.id.uuid.bytes[15] = static_cast<std::uint8_t>(i);
    cue.id.uuid.bytes[14] = static_cast<std::uint8_t>(i >> 8);
    cue.cue_number = std::to_string(i + 1);
    cue.cue_category = fixed_ids::lighting;
    cue.cue_notes = "Cue notes with a little text " + std::to_string(i);
    // Twenty cues share a page, so 2,000 cues fill pages 1 to 100. The last one, i = 1999, lands
    // at x 111.5, y 87.75 on page 100.
    cue.cue_position = PagePoint{72.5f + static_cast<float>(i % 40), 700.25f - static_cast<float>(i % 50) * 12.5f,
                                 static_cast<std::uint32_t>(i / 20 + 1)};
    cue.cue_description = "Description of cue " + std::to_string(i);
    cue.cue_extensions = {FlagExtensionData{i % 3 == 0, std::nullopt},
                          TimerExtensionData{TimerCommand::start, std::nullopt, fixed_ids::default_timer}};
    show.cues.push_back(std::move(cue));
  }
  return show;
}

std::shared_ptr<FakeHostDocument> large_show_host() {
  auto show = crdt_state::CrdtDocType::initialize_top_level_from_serializable(
      file_struct::json_io::write_value(show_of_cues()));
  auto session =
      crdt_state::CrdtDocType::initialize_top_level_from_serializable(crdt_state::to_json(crdt_state::SessionDocRoot{}));
  if (!show || !session) std::abort();
  return std::make_shared<FakeHostDocument>("Host", *show, *session, random_pdf());
}

// Picks the nearest rank of the sorted values without interpolating: for 200 samples and p = 0.99,
// 197.01 + 0.5 is cut to index 197, the third largest. Needs at least one value, since size() - 1
// wraps on an empty vector. The by-value parameter leaves the caller's samples in their order.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// Member order matters: `hosting` is initialized by start(), which reads `runtime`, `host` and
// `limits`, so these must be declared before it.
struct Bench {
  runtime::Runtime runtime;
  std::shared_ptr<FakeHostDocument> host = large_show_host();
  CollaborationLimits limits;
  HostingSession hosting;

  Bench() : hosting(start()) {}

  HostingSession start() {
    HostSettings settings{host, "1.0.0", runtime.executor(), limits, "127.0.0.1"};
    auto started = start_collaboration_server(std::move(settings));
    if (!started) std::abort();
    // The host gets the server's broadcast handle here, while `started` still holds it; the next
    // line moves the session out.
    host->attach(started->broadcast);
    return std::move(*started);
  }

  std::shared_ptr<FakeJoinServices> join(const std::string& username,
                                         std::function<void(const CrdtUpdateFrame&)> on_update = {}) {
    auto services = std::make_shared<FakeJoinServices>();
    services->on_update = std::move(on_update);
    JoinSettings settings{"127.0.0.1", hosting.port, "bench", username, "1.0.0", runtime.executor(), limits};
    // `services` is passed without a move because the caller gets the same object back, to edit
    // through its document or to leave. A failed join ends the program, so no failed attempt
    // enters the timings.
    auto joined = run_on(runtime.executor(), join_collaboration_server(std::move(settings), services));
    if (!joined) {
      std::fprintf(stderr, "join failed: %s\n", joined.error().text().c_str());
      std::abort();
    }
    return services;
  }
};

void measure_join(Bench& bench) {
  std::vector<double> times;
  for (int i = 0; i < kJoins; ++i) {
    const auto start = Clock::now();
    auto services = bench.join("Joiner " + std::to_string(i));
    // The sample is taken before the client leaves, so neither leaving nor the wait for the host
    // to notice it counts as join time.
    times.push_back(Ms(Clock::now() - start).count());
    services->document->leave();
    eventually([&] { return bench.host->client_count() == 0; });
  }
  const auto snapshot = bench.host->replicas.doc(CrdtDocKind::Show)->export_snapshot();
  std::printf("join (%d cues, %zu MB PDF, show snapshot %zu KB): median %.0f ms, min %.0f ms, max %.0f ms (goal < 2000 ms)\n",
              kCues, kPdfBytes >> 20, snapshot->size() >> 10, percentile(times, 0.5),
              *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
}

// Host edits until every client imported them; each client's arrival is one sample.
void measure_host_to_clients(Bench& bench, int clients) {
  std::mutex mutex;
  std::vector<double> samples;
  std::atomic<int> arrived{0};
  Clock::time_point sent;
  std::vector<std::shared_ptr<FakeJoinServices>> joined;
  for (int i = 0; i < clients; ++i) {
    joined.push_back(bench.join("Client " + std::to_string(i), [&](const CrdtUpdateFrame&) {
      // Taken before the lock, so that time spent waiting behind other clients' callbacks is not
      // counted as latency.
      const double latency = Ms(Clock::now() - sent).count();
      std::lock_guard lock(mutex);
      samples.push_back(latency);
      // Counted after the sample is stored and under the same lock: once the main thread sees the
      // full count, the samples of that edit are in the vector.
      arrived.fetch_add(1);
    }));
  }
  eventually([&] { return bench.host->client_count() == static_cast<std::size_t>(clients); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // joins' version-vector repairs settle
  {
    std::lock_guard lock(mutex);
    // Updates that arrived during the joins were measured against a `sent` that was not yet set,
    // so their samples and count are dropped before the first edit.
    samples.clear();
    arrived = 0;
  }
  for (int edit = 0; edit < kEdits; ++edit) {
    {
      std::lock_guard lock(mutex);
      sent = Clock::now();
    }
    bench.host->edit(CrdtDocKind::Show, "note", "edit " + std::to_string(edit));
    // The target is cumulative, as `arrived` is not reset between edits: with 4 clients the first
    // edit waits for 4 arrivals and the last for 800. Waiting here also keeps `sent` from being
    // overwritten while clients still measure against it.
    eventually([&] { return arrived.load() >= (edit + 1) * clients; });
  }
  std::vector<double> copy;
  {
    std::lock_guard lock(mutex);
    copy = samples;
  }
  std::printf("host edit -> %2d client(s): median %.2f ms, p99 %.2f ms (%zu samples)\n", clients,
              percentile(copy, 0.5), percentile(copy, 0.99), copy.size());
  for (auto& services : joined) services->document->leave();
  eventually([&] { return bench.host->client_count() == 0; });
}

void measure_client_to_host(Bench& bench) {
  std::mutex mutex;
  std::atomic<int> arrived{0};
  std::vector<double> samples;
  Clock::time_point sent;
  // Set before the client joins, so anything the join itself sends to the host also lands here;
  // the reset after the pause discards it.
  bench.host->on_update = [&](const CrdtUpdateFrame&) {
    std::lock_guard lock(mutex);
    samples.push_back(Ms(Clock::now() - sent).count());
    arrived.fetch_add(1);
  };
  auto services = bench.join("Editor");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard lock(mutex);
    samples.clear();
    arrived = 0;
  }
  for (int edit = 0; edit < kEdits; ++edit) {
    {
      std::lock_guard lock(mutex);
      sent = Clock::now();
    }
    services->document->edit(CrdtDocKind::Show, "client note", "edit " + std::to_string(edit));
    eventually([&] { return arrived.load() >= edit + 1; });
  }
  std::lock_guard lock(mutex);
  std::printf("client edit -> host: median %.2f ms, p99 %.2f ms\n", percentile(samples, 0.5),
              percentile(samples, 0.99));
  services->document->leave();
}

}  // namespace

int main() {
  logging::set_level(spdlog::level::warn);
  Bench bench;
  measure_join(bench);
  for (const int clients : {1, 4, 16}) measure_host_to_clients(bench, clients);
  measure_client_to_host(bench);
  // The server goes first, then the host's hosting state, and the runtime last, because the server
  // and the joins were given its executor.
  bench.hosting.server_guard.reset();
  bench.host->stop_hosting();
  bench.runtime.shutdown();
  return 0;
}
