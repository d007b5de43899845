#pragma once
// A log file that rotates by size into dated files: the active file is
// "<name>.log"; when the next record would take it past the size limit it is
// renamed "<name>_<local date and time>.log" and a new active file begins.
// Only the newest dated files are kept. A non-empty active file found at
// start is rotated first, so that every run begins a new file.
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

namespace logging {

class DatedRotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  DatedRotatingFileSink(std::filesystem::path folder, std::string base_name, std::size_t max_bytes,
                        std::size_t dated_files_kept);

  std::filesystem::path active_path() const { return folder_ / (base_name_ + ".log"); }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override;

 private:
  void rotate();
  std::filesystem::path next_dated_path() const;
  void delete_surplus_dated_files() const;

  const std::filesystem::path folder_;
  const std::string base_name_;
  const std::size_t max_bytes_;
  const std::size_t dated_files_kept_;
  spdlog::details::file_helper file_;
  std::size_t current_size_ = 0;
};

}  // namespace logging
