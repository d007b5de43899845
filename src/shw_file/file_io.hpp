#pragma once
// Whole-file reads, and writes that replace a file only once the new
// content is safely on disk.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "util/expected.hpp"

namespace shw_file {

// A file's bytes, not initialised before they are read (show files are big).
class FileBytes {
 public:
  std::string_view view() const { return {data_.get(), size_}; }
  void release() {
    data_.reset();
    size_ = 0;
  }

 private:
  friend util::Expected<FileBytes, std::string> read_whole_file(const std::filesystem::path& path);
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
};

// The error is the system's text, e.g. "No such file or directory (os error 2)".
util::Expected<FileBytes, std::string> read_whole_file(const std::filesystem::path& path);

// Writes a temporary file in the target's folder, flushes it to disk and
// renames it over the target, keeping an existing target's permission bits
// (a new file gets read and write for everyone, less the umask). On failure
// the target is untouched and the temporary file removed.
util::Expected<std::monostate, std::string> replace_file(const std::filesystem::path& path, std::string_view content);

}  // namespace shw_file
