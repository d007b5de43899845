#pragma once
// Elapsed times in log lines, e.g. "1.25s" or "840.10ms".
#include <chrono>
#include <string>

#include <fmt/format.h>

namespace pdf_import {

inline std::string elapsed_text(std::chrono::steady_clock::time_point since) {
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - since;
  if (seconds.count() >= 1) return fmt::format("{:.2f}s", seconds.count());
  return fmt::format("{:.2f}ms", seconds.count() * 1000);
}

}  // namespace pdf_import
