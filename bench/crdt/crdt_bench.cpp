// Workloads of the CRDT library (the same ones compare.mjs runs on the
// WebAssembly build, Yjs and Loro):
//   a) build a show document of 2,000 cues (maps of 11 fields, some nested);
//   b) 10,000 random edits by 3 peers, syncing after every 100;
//   c) export and import of a snapshot (export also right after one more
//      change, import also followed by one full read of the value);
//   d) update and snapshot sizes (counters);
//   e) memory held by the document (counter, from the allocator).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <random>
#include <string>

#include "crdt/crdt.hpp"

namespace {

// Times a CRDT document being built, edited by three peers, exported and imported, and reports
// sizes and heap use as counters. build_show makes the common starting document;
// edit_with_three_peers then drives random_edit on copies of it and exchanges updates. The export,
// import and memory benchmarks all start from edited_snapshot, so they work on a document with a
// long, merged history. Setup that should not be measured sits before the benchmark loop or
// between PauseTiming and ResumeTiming.
constexpr int kCues = 2000;
constexpr int kEdits = 10000;
constexpr int kSyncEvery = 100;

// Inserts an empty map at `at` and fills it through the returned handle, so `at` may be at most
// the list's size. The id adds n to a twelve-digit base, which keeps the last group at full
// length: n = 5 ends in 100000000005.
void add_cue(const crdt::List& cues, std::size_t at, int n) {
  auto cue = *cues.insert_map(at);
  (void)cue.set("id", "00000000-0000-4000-8000-" + std::to_string(100000000000 + n));
  (void)cue.set("cueNumber", std::to_string(n));
  (void)cue.set("cueCategory", std::string("00000000-0000-4000-8000-00000000000") + std::to_string(n % 4));
  (void)cue.set("cueNotes", "Notes for cue " + std::to_string(n));
  (void)cue.set("cueDescription", std::string("Stand by"));
  (void)cue.set("pageNumber", std::int64_t{1 + n / 10});
  (void)cue.set("cueDestination", crdt::Scalar{});
  (void)cue.set("cueDestinationShape", std::string("none"));
  (void)cue.set("cueDestinationStrikethrough", false);
  auto pos = *cue.set_map("cuePosition");
  (void)pos.set("x", 100.5 + n % 300);
  (void)pos.set("y", 700.25 - n % 500);
  (void)pos.set("page", std::int64_t{1 + n / 10});
  auto ext = *cue.set_list("cueExtensions");
  auto flag = *ext.insert_map(0);
  (void)flag.set("flagged", n % 2 == 0);
  (void)flag.set("note", crdt::Scalar{});
}

crdt::Document build_show(crdt::PeerId peer) {
  crdt::Document doc(peer);
  auto cues = doc.get_list("cues");
  for (int n = 0; n < kCues; ++n) add_cue(cues, static_cast<std::size_t>(n), n);
  // One commit after the loop puts all cues into a single commit, unlike random_edit, which
  // commits after each edit.
  doc.commit();
  return doc;
}

void random_edit(crdt::Document& doc, std::mt19937& rng, int n) {
  auto cues = doc.get_list("cues");
  const std::size_t len = cues.size();
  // Returns 0 to k - 1, so k must be at least 1; with 0 the upper bound would wrap.
  auto pick = [&](std::size_t k) { return std::uniform_int_distribution<std::size_t>(0, k - 1)(rng); };
  // One draw from 0 to 99 sets the mix: about 5% erase, 10% insert, 15% move a cue, 30% rewrite
  // notes and 40% change the number. With 10 cues or fewer, a draw below 5 inserts instead, so the
  // list never runs empty and pick(len) stays valid.
  const std::size_t r = pick(100);
  if (r < 5 && len > 10) {
    (void)cues.erase(pick(len), 1);
  } else if (r < 15) {
    // len + 1 allows a position after the last cue. Adding 100000 keeps new ids apart from the
    // base show's 0 to 1999: edit 7 makes cue 100007.
    add_cue(cues, pick(len + 1), 100000 + n);
  } else {
    auto cue = std::get<crdt::Map>(*cues.get(pick(len)));
    if (r < 30) {
      auto pos = std::get<crdt::Map>(*cue.get("cuePosition"));
      (void)pos.set("x", static_cast<double>(pick(600)) + 0.5);
      (void)pos.set("y", static_cast<double>(pick(800)) + 0.25);
    } else if (r < 60) {
      (void)cue.set("cueNotes", "Edited note " + std::to_string(n));
    } else {
      (void)cue.set("cueNumber", std::to_string(pick(1000)) + "." + std::to_string(pick(10)));
    }
  }
  doc.commit();
}

struct EditRun {
  std::size_t update_bytes = 0;
  std::size_t updates = 0;
};

EditRun edit_with_three_peers(crdt::Document* peers[3]) {
  // Seeded anew on each call, so every iteration of a benchmark draws the same sequence from the
  // same base.
  std::mt19937 rng(42);
  EditRun run;
  for (int n = 0; n < kEdits; ++n) {
    // Peers take turns, so between syncs each makes a third of the edits without seeing the
    // others': 34, 33 and 33 in the first hundred.
    random_edit(*peers[n % 3], rng, n);
    if ((n + 1) % kSyncEvery == 0) {
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
          if (a == b) continue;
          // Asks only for what the receiver's version lacks, so one pass over the six ordered
          // pairs brings all peers level. The 10,000 edits give 100 passes and 600 updates, and
          // the last edit is followed by a sync.
          auto bytes = *peers[a]->export_updates(peers[b]->oplog_version());
          run.update_bytes += bytes.size();
          ++run.updates;
          (void)peers[b]->import(bytes);
        }
      }
    }
  }
  return run;
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

void BM_a_build_show(benchmark::State& state) {
  std::size_t snapshot = 0;
  for (auto _ : state) {
    auto doc = build_show(1);
    // The export is inside the timed loop, so the reported time covers building the show and
    // taking its snapshot.
    snapshot = doc.export_snapshot()->size();
    benchmark::DoNotOptimize(snapshot);
  }
  state.counters["snapshot_bytes"] = static_cast<double>(snapshot);
}
BENCHMARK(BM_a_build_show)->Unit(benchmark::kMillisecond);

void BM_b_random_edits_three_peers(benchmark::State& state) {
  const auto base = *build_show(1).export_snapshot();
  EditRun run;
  std::size_t snapshot = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The ids differ from each other and from peer 1, which wrote the base, because a CRDT tells
    // concurrent changes apart by their peer.
    crdt::Document a(11), b(12), c(13);
    (void)a.import(base);
    (void)b.import(base);
    (void)c.import(base);
    crdt::Document* peers[3] = {&a, &b, &c};
    state.ResumeTiming();
    run = edit_with_three_peers(peers);
    state.PauseTiming();
    snapshot = a.export_snapshot()->size();
    // Timing resumes before the scope ends, so destroying the three documents is part of the
    // measured time; the snapshot export is not.
    state.ResumeTiming();
  }
  state.counters["update_bytes_total"] = static_cast<double>(run.update_bytes);
  state.counters["snapshot_bytes_after"] = static_cast<double>(snapshot);
}
BENCHMARK(BM_b_random_edits_three_peers)->Unit(benchmark::kMillisecond);

crdt::Bytes edited_snapshot() {
  const auto base = *build_show(1).export_snapshot();
  crdt::Document a(11), b(12), c(13);
  (void)a.import(base);
  (void)b.import(base);
  (void)c.import(base);
  crdt::Document* peers[3] = {&a, &b, &c};
  edit_with_three_peers(peers);
  // Any of the three would do: the run ends on a sync, so `a` holds the edits of the others too.
  return *a.export_snapshot();
}

void BM_c_export_snapshot(benchmark::State& state) {
  crdt::Document doc(1);
  (void)doc.import(edited_snapshot());
  for (auto _ : state) benchmark::DoNotOptimize(doc.export_snapshot()->size());
}
BENCHMARK(BM_c_export_snapshot)->Unit(benchmark::kMillisecond);

// Each export follows one new change: complete history blocks are copied,
// only the open tail and the state section are encoded again.
void BM_c_export_snapshot_after_an_edit(benchmark::State& state) {
  crdt::Document doc(1);
  (void)doc.import(edited_snapshot());
  // Counts up across iterations so that each set writes a new value and the export really follows
  // a change.
  std::int64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    (void)doc.get_map("settings").set("n", ++n);
    doc.commit();
    state.ResumeTiming();
    benchmark::DoNotOptimize(doc.export_snapshot()->size());
  }
}
BENCHMARK(BM_c_export_snapshot_after_an_edit)->Unit(benchmark::kMillisecond);

void BM_c_import_snapshot(benchmark::State& state) {
  const auto snap = edited_snapshot();
  for (auto _ : state) {
    // A fresh document per iteration, since importing into one that already holds the history
    // would measure something else. Its construction and destruction are timed as well.
    crdt::Document doc(1);
    benchmark::DoNotOptimize(doc.import(snap).ok());
  }
  state.counters["snapshot_bytes"] = static_cast<double>(snap.size());
}
BENCHMARK(BM_c_import_snapshot)->Unit(benchmark::kMillisecond);

void BM_c_import_snapshot_and_read(benchmark::State& state) {
  const auto snap = edited_snapshot();
  for (auto _ : state) {
    crdt::Document doc(1);
    benchmark::DoNotOptimize(doc.import(snap).ok());
    benchmark::DoNotOptimize(doc.to_json_text().size());
  }
}
BENCHMARK(BM_c_import_snapshot_and_read)->Unit(benchmark::kMillisecond);

void BM_e_memory_of_edited_document(benchmark::State& state) {
  const auto snap = edited_snapshot();
  std::size_t held = 0;
  for (auto _ : state) {
    // Read after `snap` exists and before the document does, so the difference leaves out the
    // snapshot's bytes. Making the document with make_unique puts the object itself on the heap,
    // where it is counted too. It is freed at the end of each iteration, and the counter reports
    // the last one.
    const std::size_t before = heap_in_use();
    auto doc = std::make_unique<crdt::Document>(1);
    (void)doc->import(snap);
    held = heap_in_use() - before;
    benchmark::DoNotOptimize(doc.get());
  }
  state.counters["heap_bytes"] = static_cast<double>(held);
}
BENCHMARK(BM_e_memory_of_edited_document)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
