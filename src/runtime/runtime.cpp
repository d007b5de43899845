/*
 * Runs one thread on the socket context, several on the scheduler context and a pool for blocking
 * work; work guards keep idle contexts running until shutdown stops and joins them, sockets first.
 */
#include "runtime/runtime.hpp"

#include <algorithm>

namespace runtime {
namespace {

std::size_t scheduler_thread_count(std::size_t requested) {
  if (requested != 0) return requested;
  // hardware_concurrency may return 0 when the count is unknown: 0 and 1 give 2, 8 gives 8.
  return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : keep_sockets_(asio::make_work_guard(sockets_)),
      socket_thread_([this] { sockets_.run(); }),
      keep_running_(asio::make_work_guard(io_)),
      blocking_(std::max<std::size_t>(1, options.blocking_threads)) {
  const std::size_t count = scheduler_thread_count(options.scheduler_threads);
  threads_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() { shutdown(); }

void Runtime::shutdown() {
  // Joining a thread twice would throw, so the destructor returns here after an explicit shutdown.
  if (std::exchange(stopped_, true)) return;
  keep_sockets_.reset();
  sockets_.stop();
  socket_thread_.join();
  keep_running_.reset();
  io_.stop();
  for (auto& thread : threads_) thread.join();
  blocking_.stop();
  blocking_.join();
}

}  // namespace runtime
