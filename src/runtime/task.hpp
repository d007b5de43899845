#pragma once
// Vocabulary of the asynchronous runtime: coroutine tasks run on Boost.Asio
// executors. Boost 1.81 carries Asio 1.26, so the completion token is always
// spelled out as `use_awaitable`.
#include <variant>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace runtime {

namespace asio = boost::asio;

template <class T = void>
using Task = asio::awaitable<T>;

using Executor = asio::any_io_executor;

// The value of an operation that succeeds without a result.
using Unit = std::monostate;

}  // namespace runtime
