#include "logging/stage_marks.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include <unistd.h>

#include "logging/log.hpp"

namespace logging {
namespace {

// Enough for many requests between two reads; the oldest go first.
constexpr size_t kMaxMarks = 4096;

std::atomic<bool> kept{false};

struct Store {
  std::mutex mutex;
  std::deque<StageMark> marks;
};

Store& store() {
  static Store instance;
  return instance;
}

double now_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(since_epoch).count();
}

Store& start_store() {
  static Store instance;
  return instance;
}

// When the process began, on the same clock as the marks: the kernel's start
// time of this process, in clock ticks after boot, moved onto the epoch.
double process_started_ms() {
  static const double started = [] {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis; the start time is field 22.
    const auto end_of_name = text.rfind(')');
    if (end_of_name == std::string::npos) return now_ms();
    std::istringstream fields(text.substr(end_of_name + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) return now_ms();
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double since_boot_ms = double(boot.tv_sec) * 1000 + double(boot.tv_nsec) / 1e6;
    return now_ms() - since_boot_ms + double(ticks) * 1000 / double(sysconf(_SC_CLK_TCK));
  }();
  return started;
}

const Target& start_log() {
  static const Target target("orvelle::start");
  return target;
}

// ORVELLE_START_MARKS in the environment writes them at info level, so that
// the log file has them without the whole debug log.
spdlog::level::level_enum start_log_level() {
  static const bool asked = std::getenv("ORVELLE_START_MARKS") != nullptr;
  return asked ? spdlog::level::info : spdlog::level::debug;
}

}  // namespace

void mark_start(std::string_view stage) {
  StageMark mark{std::string(stage), now_ms(), 0};
  start_log().logger().log(start_log_level(), "{:.0f} ms after launch: {}", mark.at_ms - process_started_ms(), stage);
  std::lock_guard lock(start_store().mutex);
  if (start_store().marks.size() < kMaxStartMarks) start_store().marks.push_back(std::move(mark));
}

std::vector<StageMark> start_marks() {
  std::lock_guard lock(start_store().mutex);
  return {start_store().marks.begin(), start_store().marks.end()};
}

void keep_stage_marks() { kept.store(true, std::memory_order_relaxed); }

bool stage_marks_kept() { return kept.load(std::memory_order_relaxed); }

void mark_stage(std::string_view stage, uint64_t bytes) {
  if (bytes < kMarkedBytes || !stage_marks_kept()) return;
  StageMark mark{std::string(stage), now_ms(), bytes};
  std::lock_guard lock(store().mutex);
  if (store().marks.size() == kMaxMarks) store().marks.pop_front();
  store().marks.push_back(std::move(mark));
}

std::vector<StageMark> take_stage_marks() {
  std::lock_guard lock(store().mutex);
  std::vector<StageMark> out(std::make_move_iterator(store().marks.begin()),
                             std::make_move_iterator(store().marks.end()));
  store().marks.clear();
  return out;
}

}  // namespace logging
