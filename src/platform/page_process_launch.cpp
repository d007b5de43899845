// The web engine learns that a page process it launched runs from a message
// the process sends on a socket of its own as it starts. When the process
// ends before sending it (killed, or crashed while loading), the engine
// reads the closed socket as a fault of its own and ends the whole program,
// with every show open in it. Each launch of one of the engine's processes
// passes through here: while we hold a copy of the process's end of that
// socket, a process that ends too early leaves the engine waiting instead of
// reading a closed socket, and the window whose page never started is
// started again. The copy is let go once the engine has its message (it
// closes its end); the copies of launches that ended early are kept for the
// program's life (the engine would still read them).
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include <dlfcn.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/shell.hpp"

namespace platform {
namespace {

// How long the engine may take to read a message the process sent just
// before it ended.
constexpr guint kMessageGraceMilliseconds = 2000;

// The engine's own programs, and the argument that names the socket on
// which they say that they run: program, process id, connection, that socket.
constexpr std::string_view kEnginePrograms = "/webkit2gtk-4.1/WebKit";
constexpr int kStartSocketArgument = 3;

std::function<void()>& on_early_end() {
  static std::function<void()> handler;
  return handler;
}

struct Launch {
  int held = -1;     // our copy of the process's end of the socket
  int process = -1;  // a pidfd, readable once the process ended
  guint hangup_watch = 0;
  guint end_watch = 0;
  guint grace = 0;
};

std::optional<int> start_socket_of(const gchar* const* argv) {
  if (!argv || !argv[0] || std::string_view(argv[0]).find(kEnginePrograms) == std::string_view::npos) return std::nullopt;
  for (int i = 1; i <= kStartSocketArgument; ++i)
    if (!argv[i]) return std::nullopt;
  char* end = nullptr;
  const long fd = std::strtol(argv[kStartSocketArgument], &end, 10);
  struct stat info {};
  if (*end != '\0' || fd < 0 || fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::nullopt;
  return static_cast<int>(fd);
}

void forget(Launch* launch) {
  for (guint source : {launch->hangup_watch, launch->end_watch, launch->grace})
    if (source) g_source_remove(source);
  if (launch->process >= 0) close(launch->process);
  delete launch;
}

// The engine closed its end: it has the message, and nothing waits on ours.
gboolean on_engine_hangup(gint, GIOCondition, gpointer data) {
  auto* launch = static_cast<Launch*>(data);
  launch->hangup_watch = 0;
  close(launch->held);
  forget(launch);
  return G_SOURCE_REMOVE;
}

// Ended before it said that it runs: our copy stays open for good.
gboolean check_after_grace(gpointer data) {
  auto* launch = static_cast<Launch*>(data);
  launch->grace = 0;
  platform_log().warn("A page process ended before it had started; its window's page is started again");
  forget(launch);
  if (on_early_end()) on_early_end()();
  return G_SOURCE_REMOVE;
}

gboolean on_process_end(gint, GIOCondition, gpointer data) {
  auto* launch = static_cast<Launch*>(data);
  launch->end_watch = 0;
  launch->grace = g_timeout_add(kMessageGraceMilliseconds, check_after_grace, launch);
  return G_SOURCE_REMOVE;
}

void watch(int held, GSubprocess* process) {
  if (held < 0) return;
  if (!process) {
    close(held);
    return;
  }
  auto* launch = new Launch{held};
  const char* id = g_subprocess_get_identifier(process);
  if (id) launch->process = static_cast<int>(syscall(SYS_pidfd_open, std::atoi(id), 0));
  launch->hangup_watch = g_unix_fd_add(held, GIOCondition(G_IO_HUP | G_IO_ERR), on_engine_hangup, launch);
  if (launch->process >= 0) {
    launch->end_watch = g_unix_fd_add(launch->process, G_IO_IN, on_process_end, launch);
  } else {
    on_process_end(-1, G_IO_IN, launch);  // gone already
  }
}

}  // namespace

void guard_page_process_launches(std::function<void()> on_page_process_ended_early) {
  on_early_end() = std::move(on_page_process_ended_early);
}

}  // namespace platform

// Every launch of a subprocess comes here first (this program's definition
// stands before the library's); the library's own function does the launch.
extern "C" GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* launcher, const gchar* const* argv,
                                                     GError** error) {
  using Spawn = GSubprocess* (*)(GSubprocessLauncher*, const gchar* const*, GError**);
  static const auto library_spawn = reinterpret_cast<Spawn>(dlsym(RTLD_NEXT, "g_subprocess_launcher_spawnv"));
  int held = -1;
  if (auto socket = platform::start_socket_of(argv)) held = fcntl(*socket, F_DUPFD_CLOEXEC, 0);
  GSubprocess* process = library_spawn(launcher, argv, error);
  platform::watch(held, process);
  return process;
}
