#pragma once
// The log facade: every module logs through a `Target` named by its module
// path ("orvelle::state::global_state"). All targets share one set of sinks,
// so installing the log file later also captures loggers made before it.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <spdlog/logger.h>

namespace logging {

class Target {
 public:
  explicit Target(std::string_view name);

  template <class... Args>
  void debug(fmt::format_string<Args...> format, Args&&... args) const {
    logger_->debug(format, std::forward<Args>(args)...);
  }
  template <class... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) const {
    logger_->info(format, std::forward<Args>(args)...);
  }
  template <class... Args>
  void warn(fmt::format_string<Args...> format, Args&&... args) const {
    logger_->warn(format, std::forward<Args>(args)...);
  }
  template <class... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) const {
    logger_->error(format, std::forward<Args>(args)...);
  }
  void log(spdlog::level::level_enum level, std::string_view text) const { logger_->log(level, "{}", text); }

  spdlog::logger& logger() const { return *logger_; }

 private:
  std::shared_ptr<spdlog::logger> logger_;
};

// Replaces every sink of every target (present and future) with `sink`.
void replace_sinks(std::shared_ptr<spdlog::sinks::sink> sink);
// Adds a sink beside the present ones (tests capture records this way).
void add_sink(std::shared_ptr<spdlog::sinks::sink> sink);
void remove_sink(const std::shared_ptr<spdlog::sinks::sink>& sink);
// From now on, buffered records reach their sinks within a second, and at
// the latest when the program exits.
void flush_periodically();
// The least severe level written by every target.
void set_level(spdlog::level::level_enum level);

}  // namespace logging
