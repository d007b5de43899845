// One cue edit on a show of 2,000 cues through dispatch_show_transform, the
// document handed in and taken back as the core's OSC API does: a note
// (no sort) and a move (the list re-sorts). Goal: under 2 ms natively.
//
//   transforms_bench --summary   prints {"notes": {"median", "p90"}, "move": {...}}
//                                in milliseconds (what run compares with the
//                                WebAssembly figures); otherwise the benchmark table.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>

#include "bench_show.hpp"
#include "transforms/transforms.hpp"

namespace {

constexpr size_t kCues = 2000;

void cue_edit(benchmark::State& state, bool move) {
  transform_bench::Json show = transform_bench::show_with_cues(kCues);
  const size_t index = kCues / 2;
  size_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const transform_bench::Json args = transform_bench::cue_edit(show, index, n++, move);
    const auto& list = args.get_ref<const transform_bench::Json::array_t&>();
    state.ResumeTiming();
    auto result = transforms::dispatch_show_transform("setCue", std::move(show), {list.data(), list.size()});
    if (!result) state.SkipWithError(result.error().c_str());
    show = std::move(*result);
  }
}

void BM_CueNotesEdit(benchmark::State& state) { cue_edit(state, false); }
void BM_CueMove(benchmark::State& state) { cue_edit(state, true); }
BENCHMARK(BM_CueNotesEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CueMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--summary") == 0) {
    transform_bench::Json out = transform_bench::Json::object();
    for (const bool move : {false, true}) {
      transform_bench::Json show = transform_bench::show_with_cues(kCues);
      out[move ? "move" : "notes"] = transform_bench::summary(transform_bench::time_cue_edits(show, 500, move));
    }
    std::cout << out.dump() << "\n";
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
