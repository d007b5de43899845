/*
 * Wraps a file descriptor so that a new file is created, written in full and synced, in the order
 * open, write, finish. The destructor closes a descriptor that finish has not, but without syncing
 * it.
 */
#include "updates/synced_file_writer.hpp"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace updates {

SyncedFileWriter::~SyncedFileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

int SyncedFileWriter::open(const std::filesystem::path& path, mode_t mode) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  return fd_ < 0 ? errno : 0;
}

int SyncedFileWriter::write(std::span<const uint8_t> bytes) {
  const uint8_t* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

int SyncedFileWriter::finish() {
  int error = ::fsync(fd_) == 0 ? 0 : errno;
  // The first error wins: a failed close is reported only when the sync succeeded.
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  return error;
}

}  // namespace updates
