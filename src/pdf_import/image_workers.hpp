#pragma once
// The data-parallel side of an optimisation: threads made for one job and
// gone with it, and a budget on the decoded bytes held at once, so that a
// long scan never needs all its pixels in memory together.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace pdf_import {

// All logical processors but two, never fewer than two threads; 2 when the
// number of processors is unknown (0).
unsigned image_worker_count(unsigned logical_processors);

// Runs task(i) for every i below `count` on `threads` new threads, each
// taking the next index when it is free, and waits for all of them. Answers
// an error text when the threads could not be started (the ones that did
// start stop taking indexes and are waited for).
std::optional<std::string> run_on_worker_threads(unsigned threads, std::size_t count,
                                                 const std::function<void(std::size_t)>& task);

class DecodedBytesBudget {
 public:
  explicit DecodedBytesBudget(std::size_t capacity) : capacity_(capacity) {}

  class Lease {
   public:
    Lease(DecodedBytesBudget& budget, std::size_t bytes) : budget_(&budget), bytes_(bytes) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { budget_->release(bytes_); }

   private:
    DecodedBytesBudget* budget_;
    std::size_t bytes_;
  };

  // Waits until the bytes fit beside what is held, or nothing is held (a
  // request larger than the whole budget then runs alone).
  [[nodiscard]] Lease acquire(std::size_t bytes);
  std::size_t held() const;
  std::size_t peak() const;

 private:
  void release(std::size_t bytes);
  const std::size_t capacity_;
  mutable std::mutex lock_;
  std::condition_variable freed_;
  std::size_t held_ = 0;
  std::size_t peak_ = 0;
};

}  // namespace pdf_import
