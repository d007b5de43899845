// Reading and writing a show of 2,000 cues with a 50 MB script PDF.
//
// Besides the usual benchmark table it prints the two figures the show-file
// code is held to: the time of read_shw_file as a multiple of base64-decoding
// the PDF alone, and the peak memory of a read as a multiple of the file
// size. The peak is measured in a child process (this program run again with
// --measure-peak) so that nothing else it holds counts.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "shw_file/read_shw_file.hpp"
#include "shw_file/write_shw_file.hpp"
#include "util/base64.hpp"

extern char** environ;

namespace {

using namespace file_struct;

constexpr size_t kPdfBytes = 50u * 1024 * 1024;
constexpr int kCues = 2000;

ShwFile make_show() {
  std::mt19937_64 random(42);
  ShwFile file;
  file.pdf_bytes.resize(kPdfBytes);
  for (size_t i = 0; i + 8 <= kPdfBytes; i += 8) {
    const uint64_t word = random();
    std::memcpy(file.pdf_bytes.data() + i, &word, 8);
  }
  for (int i = 0; i < kCues; ++i) {
    CueState cue;
    cue.id.uuid.bytes[15] = static_cast<uint8_t>(i);
    cue.id.uuid.bytes[14] = static_cast<uint8_t>(i >> 8);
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

long peak_bytes_in_child(const std::filesystem::path& path) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string flag = "--measure-peak";
  std::string target = path.string();
  char* argv[] = {self.data(), flag.data(), target.data(), nullptr};
  pid_t child;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawned != 0) return -1;
  char buffer[64] = {};
  const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer - 1);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return got > 0 ? std::atol(buffer) : -1;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--measure-peak") == 0) return measure_peak(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_figures();
  benchmark::Shutdown();
  return 0;
}
