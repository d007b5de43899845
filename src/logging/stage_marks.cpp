#include "logging/stage_marks.hpp"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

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

}  // namespace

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
