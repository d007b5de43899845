/*
 * Hands out indexes to short-lived threads through one atomic counter, and limits decoded bytes
 * with a count kept under a mutex. A caller acquires a lease before it holds bytes, and the
 * lease's destructor gives them back and wakes the waiters.
 */
#include "pdf_import/image_workers.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace pdf_import {

unsigned image_worker_count(unsigned logical_processors) {
  const unsigned known = logical_processors == 0 ? 2 : logical_processors;
  return std::max(2u, known > 2 ? known - 2 : 0u);
}

std::optional<std::string> run_on_worker_threads(unsigned threads, std::size_t count,
                                                 const std::function<void(std::size_t)>& task) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  auto work = [&] {
    for (;;) {
      if (stop.load()) return;
      const std::size_t index = next.fetch_add(1);
      if (index >= count) return;
      // An exception leaving the task would end the process, so tasks must deal with their own
      // errors.
      task(index);
    }
  };
  std::vector<std::thread> started;
  std::optional<std::string> failure;
  try {
    for (unsigned i = 0; i < threads; ++i) started.emplace_back(work);
  } catch (const std::system_error& error) {
    stop.store(true);
    failure = error.what();
  }
  for (auto& thread : started) thread.join();
  return failure;
}

DecodedBytesBudget::Lease DecodedBytesBudget::acquire(std::size_t bytes) {
  std::unique_lock hold(lock_);
  // One oversized lease can push held_ over capacity_; min then makes the room 0 instead of a
  // wrapped, huge number.
  freed_.wait(hold, [&] { return held_ == 0 || bytes <= capacity_ - std::min(held_, capacity_); });
  held_ += bytes;
  peak_ = std::max(peak_, held_);
  return Lease(*this, bytes);
}

void DecodedBytesBudget::release(std::size_t bytes) {
  {
    std::lock_guard hold(lock_);
    held_ -= bytes;
  }
  // Waiters want different amounts, so all of them check again.
  freed_.notify_all();
}

std::size_t DecodedBytesBudget::held() const {
  std::lock_guard hold(lock_);
  return held_;
}

std::size_t DecodedBytesBudget::peak() const {
  std::lock_guard hold(lock_);
  return peak_;
}

}  // namespace pdf_import
