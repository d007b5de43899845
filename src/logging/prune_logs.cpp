/*
 * Lists the log files of one folder with their times and sizes, then deletes in two passes over
 * that snapshot. The age pass splits the candidates into those to remove and those kept; the size
 * pass sorts the kept ones by time and removes from the oldest end. A running byte total links the
 * passes, and the report names just the files whose removal succeeded.
 */
#include "logging/prune_logs.hpp"

#include <algorithm>
#include <system_error>

#include "util/utf8.hpp"

namespace logging {
namespace {

struct Candidate {
  std::filesystem::path path;
  std::filesystem::file_time_type modified;
  std::uintmax_t size;
};

bool is_log_file_name(const std::string& name, const std::string& app_name, const std::string& active_name) {
  // A name that is not valid UTF-8 is never a candidate, so such a file is neither counted nor
  // deleted.
  return util::is_valid_utf8(name) && name != active_name && name.starts_with(app_name) &&
         name.find(".log") != std::string::npos;
}

std::vector<Candidate> list_candidates(const std::filesystem::path& folder, const std::string& app_name) {
  const std::string active_name = app_name + ".log";
  std::vector<Candidate> candidates;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return candidates;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // An error midway ends the listing, but the candidates found so far are still pruned.
    if (ec) break;
    const auto& entry = *it;
    if (!is_log_file_name(entry.path().filename().string(), app_name, active_name)) continue;
    std::error_code entry_ec;
    if (!entry.is_regular_file(entry_ec) || entry_ec) continue;
    const auto modified = entry.last_write_time(entry_ec);
    if (entry_ec) continue;
    const auto size = entry.file_size(entry_ec);
    if (entry_ec) continue;
    candidates.push_back({entry.path(), modified, size});
  }
  return candidates;
}

// Stops at zero, because an unsigned total would otherwise wrap to a huge value and make the size
// pass delete everything.
void subtract(std::uintmax_t& total, std::uintmax_t size) { total = size > total ? 0 : total - size; }

}  // namespace

PruneReport prune_log_dir(const std::filesystem::path& folder, const std::string& app_name,
                          std::filesystem::file_time_type now, const PruneLimits& limits) {
  PruneReport report;
  auto candidates = list_candidates(folder, app_name);
  std::uintmax_t total = 0;
  for (const auto& candidate : candidates) total += candidate.size;

  // Age: more than the limit (exactly 14 days is kept); a time in the future is kept.
  std::vector<Candidate> kept;
  for (auto& candidate : candidates) {
    if (now - candidate.modified > limits.max_age) {
      subtract(total, candidate.size);
      std::error_code ec;
      if (std::filesystem::remove(candidate.path, ec)) report.deleted.push_back(candidate.path);
    } else {
      kept.push_back(std::move(candidate));
    }
  }

  // Size: the oldest go until the rest fit.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Candidate& a, const Candidate& b) { return a.modified < b.modified; });
  // Three files of 20 MiB make 60; removing the oldest leaves 40, which is within 50, so the loop
  // stops.
  for (const auto& candidate : kept) {
    if (total <= limits.max_total_bytes) break;
    std::error_code ec;
    // A file that could not be removed still counts towards the total, so the next oldest is tried
    // in its place.
    if (std::filesystem::remove(candidate.path, ec)) {
      subtract(total, candidate.size);
      report.deleted.push_back(candidate.path);
    }
  }
  return report;
}

PruneReport prune_old_logs(const std::filesystem::path& folder) {
  return prune_log_dir(folder, app_info::product_name, std::filesystem::file_time_type::clock::now());
}

}  // namespace logging
