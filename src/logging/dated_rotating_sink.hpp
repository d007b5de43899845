#pragma once
// A log file that rotates by size into dated files: the active file is
// "<name>.log"; when the next record would take it past the size limit it is
// renamed "<name>_<local date and time>.log" and a new active file begins.
// Only the newest dated files are kept. A non-empty active file found at
// start is rotated first, so that every run begins a new file.
//
// Only one process rotates the files of a folder: the one holding the lock
// on ".<name>-rotation.lock". Another process started meanwhile (a second launch
// that hands its files over and ends) appends to the active file and never
// rotates it under the running one. A rotation that cannot open the new
// file keeps writing to the file it had and tries again a minute later.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>

namespace logging {

class DatedRotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  DatedRotatingFileSink(std::filesystem::path folder, std::string base_name, std::size_t max_bytes,
                        std::size_t dated_files_kept);
  ~DatedRotatingFileSink() override;
  DatedRotatingFileSink(const DatedRotatingFileSink&) = delete;
  DatedRotatingFileSink& operator=(const DatedRotatingFileSink&) = delete;

  std::filesystem::path active_path() const { return folder_ / (base_name_ + ".log"); }
  // Whether this process rotates the folder's files.
  bool owns_rotation() const { return lock_fd_ >= 0; }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override;

 private:
  bool take_rotation_lock();
  void rotate_by_size();
  std::FILE* open_active();
  std::filesystem::path next_dated_path() const;
  void delete_surplus_dated_files() const;

  const std::filesystem::path folder_;
  const std::string base_name_;
  const std::size_t max_bytes_;
  const std::size_t dated_files_kept_;
  int lock_fd_ = -1;
  std::FILE* file_ = nullptr;  // null only when not even the first open worked
  std::size_t current_size_ = 0;
  std::chrono::steady_clock::time_point next_rotation_attempt_{};
};

}  // namespace logging
