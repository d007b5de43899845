#pragma once
// Keeps a descriptor out of the programs this process starts: a restart
// re-executes the program and the web views run in processes of their own,
// and a socket they inherited would hold its port after ours is closed.
#include <fcntl.h>

namespace runtime {

inline void close_on_exec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

}  // namespace runtime
