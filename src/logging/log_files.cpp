/*
 * Opens the rotating log file first and swaps it in for the shared sinks only once that succeeds,
 * so a failed open leaves the present sinks untouched.
 */
#include "logging/log_files.hpp"

#include "logging/dated_rotating_sink.hpp"
#include "logging/log.hpp"

namespace logging {

util::Expected<std::monostate, std::string> install_log_file(const LogFileSettings& settings) {
  std::shared_ptr<DatedRotatingFileSink> sink;
  try {
    sink = std::make_shared<DatedRotatingFileSink>(settings.folder, settings.base_name, settings.max_bytes,
                                                   settings.dated_files_kept);
  } catch (const spdlog::spdlog_ex& e) {
    return util::unexpected(std::string(e.what()));
  }
  // Set before the sink is shared, so no record is written in another layout.
  sink->set_pattern(kRecordPattern);
  replace_sinks(std::move(sink));
  set_level(spdlog::level::info);
  flush_periodically();
  return std::monostate{};
}

}  // namespace logging
