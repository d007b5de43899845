#pragma once
// The process's asynchronous runtime: a multi-threaded scheduler for tasks
// and actors, a separate pool for blocking work, so that slow file or PDF
// work never holds up the scheduler's threads, and one thread for sockets
// whose requests want a quick answer (the OSC servers): there a datagram's
// read, the idle actor's turn handed over and the reply all run on the
// thread that waited for the socket, which wakes no other thread for them
// (the scheduler's threads wake one another to go on waiting).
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
  // Runs on one thread only; for short handlers (long work goes elsewhere).
  Executor socket_executor() { return sockets_.get_executor(); }

  // Stops taking work, cancels what is pending and joins every thread.
  void shutdown();

 private:
  // Before the scheduler, so that it outlives the tasks whose sockets live
  // in it when the scheduler's pending tasks are destroyed.
  asio::io_context sockets_{1};
  asio::executor_work_guard<asio::io_context::executor_type> keep_sockets_;
  std::thread socket_thread_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> keep_running_;
  asio::thread_pool blocking_;
  std::vector<std::thread> threads_;
  bool stopped_ = false;
};

}  // namespace runtime
