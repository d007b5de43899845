#pragma once
// How long migration work reports progress and notices a cancel: an
// optional callback taking (done, total) and an optional flag that another
// thread sets.
#include <atomic>
#include <cstddef>
#include <functional>

namespace pdf_migration {

using Progress = std::function<void(std::size_t done, std::size_t total)>;  // empty: not reported
using CancelFlag = std::atomic<bool>;

inline bool is_cancelled(const CancelFlag* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

inline void report(const Progress& progress, std::size_t done, std::size_t total) {
  if (progress) progress(done, total);
}

}  // namespace pdf_migration
