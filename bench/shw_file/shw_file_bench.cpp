// Reading and writing a show of 2,000 cues with a 50 MB script PDF.
//
// Besides the usual benchmark table it prints the two figures the show-file
// code is held to: the time of read_shw_file as a multiple of base64-decoding
// the PDF alone, and the peak memory of a read as a multiple of the file
// size. The peak is measured in a child process (this program run again with
// --measure-peak) so that nothing else it holds counts.
//
// Then it opens shows of 2,000, 20,000 and 100,000 cues as the core does (read
// the file, build the show and session documents, export the show's first
// snapshot), each in a child process (--measure-open), and prints the
// stages' times, the CPU time and the peak memory as a multiple of the file
// (goal at 100,000 cues: open within 5 s, peak at most 8x the file).
// --open-only prints only that table.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>

#include "crdt_state/crdt_doc_type.hpp"
#include "crdt_state/init_show_doc.hpp"
#include "crdt_state/session_doc.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "shw_file/read_shw_file.hpp"
#include "shw_file/write_shw_file.hpp"
#include "util/base64.hpp"

extern char** environ;

namespace {

using namespace file_struct;

constexpr size_t kPdfBytes = 50u * 1024 * 1024;
constexpr int kCues = 2000;

ShwFile make_show(int cues = kCues, size_t pdf_bytes = kPdfBytes) {
  std::mt19937_64 random(42);
  ShwFile file;
  file.pdf_bytes.resize(pdf_bytes);
  for (size_t i = 0; i + 8 <= pdf_bytes; i += 8) {
    const uint64_t word = random();
    std::memcpy(file.pdf_bytes.data() + i, &word, 8);
  }
  for (int i = 0; i < cues; ++i) {
    CueState cue;
    cue.id.uuid.bytes[15] = static_cast<uint8_t>(i);
    cue.id.uuid.bytes[14] = static_cast<uint8_t>(i >> 8);
    cue.id.uuid.bytes[13] = static_cast<uint8_t>(i >> 16);
    cue.cue_number = std::to_string(i + 1);
    cue.cue_category = fixed_ids::lighting;
    cue.cue_notes = "Cue notes with a little text " + std::to_string(i);
    cue.cue_position = PagePoint{72.5f + static_cast<float>(i % 40), 700.25f - static_cast<float>(i % 50) * 12.5f,
                                 static_cast<uint32_t>(i / 20 + 1)};
    cue.cue_description = "Description of cue " + std::to_string(i);
    cue.cue_extensions = {FlagExtensionData{i % 3 == 0, std::nullopt},
                          TimerExtensionData{TimerCommand::start, std::nullopt, fixed_ids::default_timer}};
    if (i % 4 == 0) cue.cue_destination = PagePositionDestination{PagePoint{100, 200.5f, 2}, std::nullopt};
    file.show_file.cues.push_back(std::move(cue));
  }
  return file;
}

std::filesystem::path bench_folder() {
  auto folder = std::filesystem::temp_directory_path() / ("orvelle-shw-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

struct Fixture {
  std::filesystem::path folder = bench_folder();
  std::filesystem::path path = folder / "show.shw";
  std::string pdf_base64;
  size_t file_size = 0;

  Fixture() {
    ShwFile file = make_show();
    pdf_base64 = util::base64_encode(file.pdf_bytes);
    if (!shw_file::write_shw_file(path, std::move(file), "0.13.2")) std::abort();
    file_size = std::filesystem::file_size(path);
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Base64DecodePdfOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto bytes = util::base64_decode(fixture().pdf_base64);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture().pdf_base64.size()));
}
BENCHMARK(BM_Base64DecodePdfOnly)->Unit(benchmark::kMillisecond);

void BM_ReadShwFile(benchmark::State& state) {
  for (auto _ : state) {
    auto file = shw_file::read_shw_file(fixture().path);
    if (!file) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture().file_size));
}
BENCHMARK(BM_ReadShwFile)->Unit(benchmark::kMillisecond);

void BM_WriteShwFile(benchmark::State& state) {
  auto file = shw_file::read_shw_file(fixture().path);
  const auto target = fixture().folder / "written.shw";
  for (auto _ : state) {
    auto written = shw_file::write_shw_file(target, *file, "0.13.2");
    if (!written) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture().file_size));
}
BENCHMARK(BM_WriteShwFile)->Unit(benchmark::kMillisecond);

template <class Work>
double best_seconds(int runs, Work&& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Kilobytes from a "Name:  123 kB" line of /proc/self/status.
long status_kilobytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::strlen(name));
  }
  return -1;
}

// The child: the memory one read adds to a process that holds nothing else.
int measure_peak(const char* path) {
  std::ofstream("/proc/self/clear_refs") << "5";  // restart the high-water mark
  const long before = status_kilobytes("VmRSS:");
  auto file = shw_file::read_shw_file(path);
  const long peak = status_kilobytes("VmHWM:");
  if (!file) return 1;
  std::printf("%ld\n", (peak - before) * 1024);
  return 0;
}

// Runs this program again with `flag path` and returns what it printed.
std::string run_child(const char* flag_text, const std::filesystem::path& path) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string flag = flag_text;
  std::string target = path.string();
  char* argv[] = {self.data(), flag.data(), target.data(), nullptr};
  pid_t child;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawned != 0) return {};
  std::string output;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return output;
}

long peak_bytes_in_child(const std::filesystem::path& path) {
  const std::string output = run_child("--measure-peak", path);
  return output.empty() ? -1 : std::atol(output.c_str());
}

// What the core does to open a show, up to the first window's snapshot:
// read the file, build the show and session documents, export the show.
struct OpenStages {
  double read = 0, build = 0, snapshot = 0;
};

bool open_show(const std::filesystem::path& path, OpenStages& stages) {
  using Clock = std::chrono::steady_clock;
  auto seconds_since = [](Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  auto start = Clock::now();
  // The core reads on a thread of its blocking pool and builds on the
  // document's own.
  auto file = std::async(std::launch::async, [&] { return shw_file::read_shw_file(path); }).get();
  if (!file) return false;
  stages.read = seconds_since(start);
  start = Clock::now();
  auto show_doc = crdt_state::initialize_show_doc(file->show_file);
  auto session_doc =
      crdt_state::CrdtDocType::initialize_top_level_from_serializable(crdt_state::to_json(crdt_state::SessionDocRoot{}));
  if (!show_doc || !session_doc) return false;
  // The core's document actor keeps the PDF and drops the show it was built
  // from before any window asks for a snapshot.
  { const file_struct::ShowFile dropped = std::move(file->show_file); }
  stages.build = seconds_since(start);
  start = Clock::now();
  auto snapshot = (*show_doc)->export_snapshot();
  if (!snapshot) return false;
  stages.snapshot = seconds_since(start);
  return true;
}

// The child: one opening in a process that holds nothing else; prints the
// stages' seconds and the peak memory it added.
int measure_open(const char* path) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = status_kilobytes("VmRSS:");
  OpenStages stages;
  if (!open_show(path, stages)) return 1;
  const long peak = status_kilobytes("VmHWM:");
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("%f %f %f %ld %f\n", stages.read, stages.build, stages.snapshot, (peak - before) * 1024, cpu);
  return 0;
}

void print_figures() {
  Fixture& f = fixture();
  const double decode = best_seconds(5, [&] { benchmark::DoNotOptimize(util::base64_decode(f.pdf_base64)); });
  const double read = best_seconds(5, [&] { benchmark::DoNotOptimize(shw_file::read_shw_file(f.path)); });
  auto file = shw_file::read_shw_file(f.path);
  const double write =
      best_seconds(3, [&] { benchmark::DoNotOptimize(shw_file::write_shw_file(f.folder / "w.shw", *file, "0.13.2")); });
  const long peak = peak_bytes_in_child(f.path);
  std::printf("\nshow file: %d cues, %.1f MB PDF, %.1f MB on disk\n", kCues, kPdfBytes / 1048576.0,
              static_cast<double>(f.file_size) / 1048576.0);
  std::printf("base64 decode of the PDF alone: %8.1f ms\n", decode * 1e3);
  std::printf("read_shw_file:                  %8.1f ms  = %.2fx the decode (goal <= 2x)\n", read * 1e3,
              read / decode);
  std::printf("write_shw_file:                 %8.1f ms\n", write * 1e3);
  std::printf("peak memory of one read:        %8.1f MB  = %.2fx the file size (goal <= 3x)\n",
              static_cast<double>(peak) / 1048576.0, static_cast<double>(peak) / static_cast<double>(f.file_size));
}

// The opened shows' PDF: small, so that the cues make the file.
constexpr size_t kSmallPdf = 1024 * 1024;

// Opening shows of growing size, each in a fresh child process. The machine
// may be shared: the child's CPU time (user and system) is printed beside the
// wall times, with the load.
void print_open_figures() {
  std::printf("\nopening a show (read, show and session documents, first snapshot), each in a fresh process:\n");
  std::printf("%8s %9s %9s %9s %9s %9s %9s %10s %7s\n", "cues", "file MB", "read s", "build s", "export s", "open s",
              "CPU s", "peak MB", "x file");
  for (const int cues : {2000, 20000, 100000}) {
    const auto folder = bench_folder();
    const auto path = folder / ("open-" + std::to_string(cues) + ".shw");
    if (!shw_file::write_shw_file(path, make_show(cues, kSmallPdf), "0.13.2")) std::abort();
    const double size = static_cast<double>(std::filesystem::file_size(path));
    double read = 0, build = 0, snapshot = 0, cpu = 0;
    long peak = 0;
    const std::string output = run_child("--measure-open", path);
    if (std::sscanf(output.c_str(), "%lf %lf %lf %ld %lf", &read, &build, &snapshot, &peak, &cpu) != 5) {
      std::printf("%8d opening failed\n", cues);
      continue;
    }
    std::printf("%8d %9.1f %9.2f %9.2f %9.2f %9.2f %9.2f %10.1f %7.2f\n", cues, size / 1048576.0, read, build, snapshot,
                read + build + snapshot, cpu, static_cast<double>(peak) / 1048576.0, static_cast<double>(peak) / size);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::ifstream loadavg("/proc/loadavg");
  std::string load;
  std::getline(loadavg, load);
  std::printf("goal at 100,000 cues: open <= 5 s, peak <= 8x the file; load average %s\n", load.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--measure-peak") == 0) return measure_peak(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--measure-open") == 0) return measure_open(argv[2]);
  // Writes one of the opened shows, to profile an opening under a tool:
  // --write-open-show 100000 show.shw, then --measure-open show.shw.
  if (argc == 4 && std::strcmp(argv[1], "--write-open-show") == 0) {
    return shw_file::write_shw_file(argv[3], make_show(std::atoi(argv[2]), kSmallPdf), "0.13.2") ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--open-only") == 0) {
    print_open_figures();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_figures();
  print_open_figures();
  benchmark::Shutdown();
  return 0;
}
