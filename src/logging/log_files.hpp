#pragma once
// The application's log file: records of level info and more severe go to
// one rotating file in the log folder and nowhere else.
#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

#include "app/app_info.hpp"
#include "util/expected.hpp"

namespace logging {

struct LogFileSettings {
  std::filesystem::path folder;
  std::string base_name = app_info::product_name;  // the active file is "<base_name>.log"
  std::size_t max_bytes = 10 * 1024 * 1024;
  std::size_t dated_files_kept = 5;
};

inline constexpr const char* kRecordPattern = "[%Y-%m-%d %H:%M:%S.%e] [%l] [%n] %v";

// Sends every target's records to the log file from now on. When the file
// cannot be opened the records keep going to standard error.
util::Expected<std::monostate, std::string> install_log_file(const LogFileSettings& settings);

}  // namespace logging
