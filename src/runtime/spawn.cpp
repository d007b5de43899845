/*
 * Starts detached coroutines with co_spawn and hands whatever exception ends one to report_end,
 * which logs it unless it is a cancellation. With a token, the token's callback posts to the
 * task's strand and emits a signal there, whose slot is bound to the task's completion handler.
 * The guarded form builds on that with a cancellation source of its own.
 */
#include "runtime/spawn.hpp"

#include <memory>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/system_error.hpp>

#include "logging/log.hpp"

namespace runtime {
namespace {

const logging::Target log_target("orvelle::runtime");

void report_end(const std::exception_ptr& error, const std::string& name) {
  if (!error || is_cancellation(error)) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    log_target.error("task {} ended with an error: {}", name, e.what());
  } catch (...) {
    log_target.error("task {} ended with an unknown error", name);
  }
}

}  // namespace

bool is_cancellation(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const boost::system::system_error& e) {
    // Only this code counts as a cancellation; a system_error with another code is logged as a
    // failure.
    return e.code() == asio::error::operation_aborted;
  } catch (...) {
    return false;
  }
}

void spawn(Executor executor, Task<void> task, std::string_view name) {
  // The handler owns a copy of the name, since the view's text may be gone when the task ends.
  asio::co_spawn(std::move(executor), std::move(task),
                 [name = std::string(name)](std::exception_ptr error) { report_end(error, name); });
}

void spawn(Executor executor, Task<void> task, std::string_view name, CancellationToken token) {
  // The signal and the task share a strand: a cancellation signal may only be
  // emitted where the task's operations run.
  auto strand = asio::make_strand(std::move(executor));
  auto signal = std::make_shared<asio::cancellation_signal>();
  // The callback holds the signal weakly while the completion handler owns it, so a cancellation
  // arriving after the task has ended finds nothing to emit on.
  const uint64_t registration =
      token.on_cancel([strand, weak = std::weak_ptr<asio::cancellation_signal>(signal)] {
        asio::post(strand, [weak] {
          if (auto alive = weak.lock()) alive->emit(asio::cancellation_type::terminal);
        });
      });
  auto& slot_owner = *signal;
  asio::co_spawn(strand, std::move(task),
                 asio::bind_cancellation_slot(
                     slot_owner.slot(), [signal, token, registration, name = std::string(name)](std::exception_ptr error) {
                       // Takes the finished task's callback off a token that may live on.
                       token.remove_callback(registration);
                       report_end(error, name);
                     }));
}

DropGuard spawn_guarded(Executor executor, Task<void> task, std::string_view name) {
  CancellationSource source;
  spawn(std::move(executor), std::move(task), name, source.token());
  return DropGuard(source);
}

}  // namespace runtime
