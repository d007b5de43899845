#pragma once
// Helpers for driving tasks to completion in tests without sleeping.
#include <chrono>
#include <optional>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "runtime/task.hpp"

namespace runtime::testing {

// Runs ready work until nothing more is ready (nothing waits on a clock here).
inline void run_until_idle(boost::asio::io_context& io) {
  io.restart();
  while (io.poll() > 0) {
  }
}

// Runs a task to its end on a fresh io_context and returns its result.
template <class T>
T run_task(Task<T> task) {
  boost::asio::io_context io;
  std::optional<T> result;
  boost::asio::co_spawn(io, std::move(task), [&](std::exception_ptr error, T value) {
    if (error) std::rethrow_exception(error);
    result.emplace(std::move(value));
  });
  io.run();
  return std::move(*result);
}

}  // namespace runtime::testing
