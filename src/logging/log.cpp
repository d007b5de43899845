#include "logging/log.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace logging {
namespace {

// Shared by all targets: the one place that decides where records go.
struct Registry {
  std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
  spdlog::level::level_enum level = spdlog::level::info;
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> loggers;

  Registry() { sinks->add_sink(std::make_shared<spdlog::sinks::stderr_sink_mt>()); }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

std::shared_ptr<spdlog::logger> logger_for(std::string_view name) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto [it, inserted] = reg.loggers.try_emplace(std::string(name));
  if (inserted) {
    it->second = std::make_shared<spdlog::logger>(std::string(name), reg.sinks);
    it->second->set_level(reg.level);
    // Records of warnings and worse reach the file at once, so a crash right
    // after them does not lose them.
    it->second->flush_on(spdlog::level::warn);
  }
  return it->second;
}

// Records below warning level are buffered; this flushes them every second
// and once more when the program ends, so a killed run loses at most a
// second of them.
class PeriodicFlush {
 public:
  PeriodicFlush() : thread_([this] { run(); }) {}
  ~PeriodicFlush() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    registry().sinks->flush();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
      lock.unlock();
      registry().sinks->flush();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

void flush_periodically() {
  // Made after the registry, so destroyed (and flushed) before it.
  registry();
  static PeriodicFlush flusher;
}

Target::Target(std::string_view name) : logger_(logger_for(name)) {}

void replace_sinks(std::shared_ptr<spdlog::sinks::sink> sink) {
  registry().sinks->set_sinks({std::move(sink)});
}

void add_sink(std::shared_ptr<spdlog::sinks::sink> sink) { registry().sinks->add_sink(std::move(sink)); }

void remove_sink(const std::shared_ptr<spdlog::sinks::sink>& sink) { registry().sinks->remove_sink(sink); }

void set_level(spdlog::level::level_enum level) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.level = level;
  for (auto& [name, logger] : reg.loggers) logger->set_level(level);
}

}  // namespace logging
