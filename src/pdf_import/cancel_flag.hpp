#pragma once
// The shared flag long PDF work polls at fixed points to stop early. Whoever
// cancels only stores true; the work reads it without a lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace pdf_import {

using CancelFlag = std::atomic<bool>;
using SharedCancelFlag = std::shared_ptr<CancelFlag>;

inline bool is_cancelled(const CancelFlag* flag) { return flag && flag->load(std::memory_order_relaxed); }

// Reports (done, total) as long work goes on.
using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

}  // namespace pdf_import
