#pragma once
// Start-up pruning of the log folder: log files older than 14 days go first,
// then the oldest until all of them together take at most 50 MiB. A log file
// is one whose name begins with the application name and contains ".log";
// the active file is never one. Every failure is silent: an unreadable
// folder ends the pruning, unreadable entries and failed removals are passed.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_info.hpp"

namespace logging {

struct PruneLimits {
  std::chrono::seconds max_age{14 * 24 * 60 * 60};
  std::uintmax_t max_total_bytes = 50ull * 1024 * 1024;
};

struct PruneReport {
  std::vector<std::filesystem::path> deleted;
};

PruneReport prune_log_dir(const std::filesystem::path& folder, const std::string& app_name,
                          std::filesystem::file_time_type now, const PruneLimits& limits = {});

// With the application's name and the current time.
PruneReport prune_old_logs(const std::filesystem::path& folder);

}  // namespace logging
