#pragma once
// Whole-file reads, and writes that replace a file only once the new
// content is safely on disk.
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "util/expected.hpp"

namespace shw_file {

// A file's bytes. Show files run to tens of megabytes: the buffer is not
// cleared before the read, and large ones ask for huge pages, which saves
// most of the page faults of touching it, and have their pages provided on a
// few threads before the read fills them.
class FileBytes {
 public:
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  friend util::Expected<FileBytes, std::string> read_whole_file(const std::filesystem::path& path, size_t max_bytes);
  struct Free {
    void operator()(char* data) const { std::free(data); }
  };
  static std::unique_ptr<char, Free> allocate(size_t capacity);
  std::unique_ptr<char, Free> data_;
  size_t size_ = 0;
};

// The largest show file we read: far above any real show (a script PDF of a
// few hundred scanned pages is tens of megabytes), and low enough that a
// damaged or hostile file cannot take the memory every open show needs.
inline constexpr size_t kMaxShowFileBytes = size_t{2} << 30;

// Reads a regular file (links followed) of at most `max_bytes`. Anything else
// (a FIFO, a device, a folder) is refused without reading, so a read cannot
// wait forever or grow without end. The error is the system's text, e.g.
// "No such file or directory (os error 2)", or names the file and why it was
// refused.
util::Expected<FileBytes, std::string> read_whole_file(const std::filesystem::path& path,
                                                       size_t max_bytes = kMaxShowFileBytes);

// Appends one piece to the file being written: nothing, or the system's text
// of why it could not be written.
using PutPiece = std::function<util::Expected<std::monostate, std::string>(std::string_view piece)>;
// A file's content, handed to `put` piece by piece, so that a large file is
// never held whole; the first failure (a put's, or its own) ends it.
using FileContent = std::function<util::Expected<std::monostate, std::string>(const PutPiece& put)>;

// The file a replace renamed its new content over, still open. Dropping the
// last reference to a large file frees its blocks and cached pages, which
// takes tens of milliseconds: a caller that keeps this lets that happen where
// it is dropped (after the caller has answered, say) instead of inside the
// rename. Its content is gone from the folder either way.
class FormerFile {
 public:
  FormerFile() = default;
  FormerFile(FormerFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FormerFile& operator=(FormerFile&& other) noexcept;
  ~FormerFile() { release(); }
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  friend util::Expected<std::monostate, std::string> replace_file(const std::filesystem::path& path,
                                                                  const FileContent& content, FormerFile* former);
  int fd_ = -1;
};

// Writes a temporary file in the target's folder, flushes it to disk and
// renames it over the target, keeping an existing target's permission bits
// (a new file gets read and write for everyone, less the umask). On failure
// the target is untouched and the temporary file removed. After a success,
// temporary files that killed saves of the same target left behind go too.
util::Expected<std::monostate, std::string> replace_file(const std::filesystem::path& path, std::string_view content);
// The same with the content given in parts, written one after another; with
// `former`, the replaced file is handed over there rather than let go.
util::Expected<std::monostate, std::string> replace_file(const std::filesystem::path& path,
                                                         std::span<const std::string_view> parts,
                                                         FormerFile* former = nullptr);
// The same with content that is made while it is written.
util::Expected<std::monostate, std::string> replace_file(const std::filesystem::path& path,
                                                         const FileContent& content, FormerFile* former = nullptr);

}  // namespace shw_file
