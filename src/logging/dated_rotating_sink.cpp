#include "logging/dated_rotating_sink.hpp"

#include <algorithm>
#include <ctime>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace logging {
namespace {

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
  if (std::filesystem::file_size(active_path(), ec) > 0 && !ec) rotate();
  file_.open(active_path().string());
  current_size_ = file_.size();
}

void DatedRotatingFileSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t formatted;
  formatter_->format(message, formatted);
  if (current_size_ > 0 && current_size_ + formatted.size() > max_bytes_) {
    file_.close();
    rotate();
    file_.open(active_path().string(), true);
    current_size_ = 0;
  }
  file_.write(formatted);
  current_size_ += formatted.size();
}

void DatedRotatingFileSink::flush_() { file_.flush(); }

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

void DatedRotatingFileSink::rotate() {
  std::error_code ec;
  std::filesystem::rename(active_path(), next_dated_path(), ec);
  delete_surplus_dated_files();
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
