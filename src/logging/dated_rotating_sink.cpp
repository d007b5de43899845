#include "logging/dated_rotating_sink.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace logging {
namespace {

constexpr auto kRotationRetry = std::chrono::minutes(1);

std::string local_time_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
  return text;
}

}  // namespace

DatedRotatingFileSink::DatedRotatingFileSink(std::filesystem::path folder, std::string base_name,
                                             std::size_t max_bytes, std::size_t dated_files_kept)
    : folder_(std::move(folder)),
      base_name_(std::move(base_name)),
      max_bytes_(max_bytes),
      dated_files_kept_(dated_files_kept) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (take_rotation_lock() && std::filesystem::file_size(active_path(), ec) > 0 && !ec) {
    std::filesystem::rename(active_path(), next_dated_path(), ec);
    delete_surplus_dated_files();
  }
  file_ = open_active();
  if (!file_) throw spdlog::spdlog_ex("Cannot open log file " + active_path().string(), errno);
  current_size_ = static_cast<std::size_t>(std::max<long>(0, std::ftell(file_)));
}

DatedRotatingFileSink::~DatedRotatingFileSink() {
  if (file_) std::fclose(file_);
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// The lock file is never removed: removing it would let a later process lock
// a new file while this one still holds the old one.
bool DatedRotatingFileSink::take_rotation_lock() {
  const auto path = folder_ / ("." + base_name_ + "-rotation.lock");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  lock_fd_ = fd;
  return true;
}

std::FILE* DatedRotatingFileSink::open_active() {
  // "e": not inherited by a restarted program.
  std::FILE* file = std::fopen(active_path().c_str(), "ae");
  if (file) std::fseek(file, 0, SEEK_END);
  return file;
}

void DatedRotatingFileSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t formatted;
  formatter_->format(message, formatted);
  if (owns_rotation() && current_size_ > 0 && current_size_ + formatted.size() > max_bytes_) rotate_by_size();
  if (!file_) return;
  std::fwrite(formatted.data(), 1, formatted.size(), file_);
  current_size_ += formatted.size();
}

void DatedRotatingFileSink::flush_() {
  if (file_) std::fflush(file_);
}

// The open file moves with the rename; only once the new active file is open
// does writing switch to it. Until then records go on into the file this
// sink had, past the size limit, and a new attempt waits a while.
void DatedRotatingFileSink::rotate_by_size() {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_rotation_attempt_) return;
  std::fflush(file_);
  std::error_code ec;
  std::filesystem::rename(active_path(), next_dated_path(), ec);
  std::FILE* fresh = ec ? nullptr : open_active();
  if (!fresh) {
    next_rotation_attempt_ = now + kRotationRetry;
    return;
  }
  std::fclose(file_);
  file_ = fresh;
  current_size_ = 0;
  delete_surplus_dated_files();
}

std::filesystem::path DatedRotatingFileSink::next_dated_path() const {
  const std::string stamp = local_time_stamp();
  std::error_code ec;
  auto candidate = folder_ / fmt::format("{}_{}.log", base_name_, stamp);
  // Two rotations within one second get a counter, which sorts after the first.
  for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
    candidate = folder_ / fmt::format("{}_{}_{:04d}.log", base_name_, stamp, n);
  }
  return candidate;
}

void DatedRotatingFileSink::delete_surplus_dated_files() const {
  const std::string prefix = base_name_ + "_";
  std::vector<std::filesystem::path> dated;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".log")) dated.push_back(entry.path());
  }
  if (dated.size() <= dated_files_kept_) return;
  // The stamps are fixed-width, so name order is age order.
  std::sort(dated.begin(), dated.end());
  for (std::size_t i = 0; i + dated_files_kept_ < dated.size(); ++i) std::filesystem::remove(dated[i], ec);
}

}  // namespace logging
