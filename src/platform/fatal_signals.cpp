// A crash says so before the process goes: which signal, and the stack it
// came from, on the standard error (where a launcher or a test run keeps it).
// Only async-signal-safe calls run in the handler; the default action then
// ends the process as before (core dump included).
#include <csignal>
#include <cstring>

#include <execinfo.h>
#include <unistd.h>

#include "platform/shell.hpp"

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void write_text(const char* text) { (void)!::write(STDERR_FILENO, text, std::strlen(text)); }

void on_fatal_signal(int signal) {
  char number[4] = {static_cast<char>('0' + signal / 10 % 10), static_cast<char>('0' + signal % 10), '\n', '\0'};
  write_text("Orvelle is ending on fatal signal ");
  write_text(signal < 10 ? number + 1 : number);
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
  // SA_RESETHAND restored the default action: raising again ends the process.
  ::raise(signal);
}

}  // namespace

void report_fatal_signals() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return;  // the sanitizer's own report says more
#endif
  // The unwinder loads on first use, which may allocate: not inside the handler.
  void* warm[1];
  (void)backtrace(warm, 1);
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

}  // namespace platform
