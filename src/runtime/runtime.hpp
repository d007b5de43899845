#pragma once
// The process's asynchronous runtime: a multi-threaded scheduler for tasks
// and actors, and a separate pool for blocking work, so that slow file or PDF
// work never holds up the scheduler's threads.
#include <cstddef>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include "runtime/task.hpp"

namespace runtime {

struct RuntimeOptions {
  std::size_t scheduler_threads = 0;  // 0: one per logical core, at least 2
  std::size_t blocking_threads = 8;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Executor executor() { return io_.get_executor(); }
  Executor blocking_executor() { return blocking_.get_executor(); }

  // Stops taking work, cancels what is pending and joins every thread.
  void shutdown();

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> keep_running_;
  asio::thread_pool blocking_;
  std::vector<std::thread> threads_;
  bool stopped_ = false;
};

}  // namespace runtime
