#pragma once
// A new file written in full and flushed to disk before it is closed: what
// an update writes may replace installed files, so it must be complete on
// disk first. Errors are errno values (0: none).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include <sys/types.h>

namespace updates {

class SyncedFileWriter {
 public:
  SyncedFileWriter() = default;
  SyncedFileWriter(const SyncedFileWriter&) = delete;
  SyncedFileWriter& operator=(const SyncedFileWriter&) = delete;
  ~SyncedFileWriter();

  // Creates the file; an existing file or a symbolic link there is an error.
  int open(const std::filesystem::path& path, mode_t mode);
  int write(std::span<const uint8_t> bytes);
  // Flushes to disk and closes.
  int finish();

 private:
  int fd_ = -1;
};

}  // namespace updates
