#include "shw_file/file_io.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "shw_file/large_buffers.hpp"

namespace shw_file {
namespace {

std::string system_error_text(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

// Closes a file descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports a failure (a late write error can show up here).
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// How much is written before the kernel is asked to start putting it on
// disk.
constexpr size_t kWritebackStep = size_t{8} << 20;

// Appends pieces to a file, each few megabytes sent on to the disk as soon
// as they are written, so that the disk works while the rest is still being
// made and the closing fsync waits for the last few only. The request is a
// hint: the fsync that follows is what makes the content safe.
class PieceWriter {
 public:
  explicit PieceWriter(int fd) : fd_(fd) {}

  util::Expected<std::monostate, std::string> put(std::string_view piece) {
    while (!piece.empty()) {
      const size_t step = std::min(piece.size(), kWritebackStep);
      if (!write_all(fd_, piece.substr(0, step))) return util::unexpected(system_error_text(errno));
      piece.remove_prefix(step);
      written_ += static_cast<off_t>(step);
      if (static_cast<size_t>(written_ - sent_on_) >= kWritebackStep) {
        ::sync_file_range(fd_, sent_on_, written_ - sent_on_, SYNC_FILE_RANGE_WRITE);
        sent_on_ = written_;
      }
    }
    return std::monostate{};
  }

 private:
  int fd_;
  off_t written_ = 0;
  off_t sent_on_ = 0;
};

// A symbolic link is replaced through: the file it points to gets the content.
std::filesystem::path resolved_target(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) {
    auto target = std::filesystem::canonical(path, error);
    if (!error) return target;
  }
  return path;
}

std::filesystem::path temporary_path_beside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about
  // a temporary string that starts with a literal.
  std::string name(1, '.');
  name.append(target.filename().string())
      .append(".tmp-")
      .append(std::to_string(::getpid()))
      .append("-")
      .append(std::to_string(counter.fetch_add(1)));
  return target.parent_path() / name;
}

// ".<name>.tmp-<pid>-<n>" of a process that no longer runs: a save that was
// killed before it could remove its temporary file.
bool is_stale_temporary_of(const std::string& entry, const std::string& prefix) {
  if (!entry.starts_with(prefix)) return false;
  const std::string_view rest = std::string_view(entry).substr(prefix.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return false;
  const auto all_digits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!all_digits(rest.substr(0, dash)) || !all_digits(rest.substr(dash + 1)) || dash > 9) return false;
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

void remove_stale_temporaries(const std::filesystem::path& target) {
  const std::string prefix = "." + target.filename().string() + ".tmp-";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path().empty() ? "." : target.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (!is_stale_temporary_of(name, prefix)) continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(entry.path().c_str());
  }
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::unique_ptr<char, FileBytes::Free> FileBytes::allocate(size_t capacity) {
  constexpr size_t huge_page = size_t{2} << 20;
  if (capacity < 4 * huge_page) return std::unique_ptr<char, Free>(static_cast<char*>(std::malloc(capacity)));
  const size_t rounded = (capacity + huge_page - 1) / huge_page * huge_page;
  char* data = static_cast<char*>(std::aligned_alloc(huge_page, rounded));
#if defined(MADV_HUGEPAGE)
  if (data) ::madvise(data, rounded, MADV_HUGEPAGE);
#endif
  if (data) provide_pages(data, capacity);
  return std::unique_ptr<char, Free>(data);
}

util::Expected<FileBytes, std::string> read_whole_file(const std::filesystem::path& path, size_t max_bytes) {
  // Opened without blocking: opening a FIFO for reading would otherwise wait
  // for a writer that may never come. Only regular files are read at all.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return util::unexpected(system_error_text(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return util::unexpected(system_error_text(errno));
  if (S_ISDIR(info.st_mode)) return util::unexpected(system_error_text(EISDIR));
  if (!S_ISREG(info.st_mode)) return util::unexpected(path.string() + " is not a regular file");
  const auto too_large = [&] {
    return util::unexpected(path.string() + " is larger than the limit of " + std::to_string(max_bytes >> 20) + " MiB");
  };
  if (static_cast<unsigned long long>(info.st_size) > max_bytes) return too_large();
  // The size is a hint: the file may change while it is read, but never
  // past the limit.
  size_t capacity = info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : 64 * 1024;
  FileBytes bytes;
  bytes.data_ = FileBytes::allocate(capacity);
  for (;;) {
    if (!bytes.data_) return util::unexpected(system_error_text(ENOMEM));
    if (bytes.size_ == capacity) {
      if (bytes.size_ > max_bytes) return too_large();
      const size_t larger = std::min(capacity * 2, max_bytes + 1);
      auto grown = FileBytes::allocate(larger);
      if (!grown) return util::unexpected(system_error_text(ENOMEM));
      std::memcpy(grown.get(), bytes.data_.get(), bytes.size_);
      bytes.data_ = std::move(grown);
      capacity = larger;
    }
    const ssize_t got = ::read(fd.get(), bytes.data_.get() + bytes.size_, capacity - bytes.size_);
    if (got < 0) {
      if (errno == EINTR) continue;
      return util::unexpected(system_error_text(errno));
    }
    if (got == 0) break;
    bytes.size_ += static_cast<size_t>(got);
  }
  if (bytes.size_ > max_bytes) return too_large();
  return bytes;
}

util::Expected<std::monostate, std::string> replace_file(const std::filesystem::path& path, std::string_view content) {
  return replace_file(path, std::span<const std::string_view>(&content, 1));
}

FormerFile& FormerFile::operator=(FormerFile&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FormerFile::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

util::Expected<std::monostate, std::string> replace_file(const std::filesystem::path& path,
                                                         std::span<const std::string_view> parts, FormerFile* former) {
  const FileContent content = [parts](const PutPiece& put) -> util::Expected<std::monostate, std::string> {
    for (const std::string_view part : parts) {
      if (auto written = put(part); !written) return written;
    }
    return std::monostate{};
  };
  return replace_file(path, content, former);
}

util::Expected<std::monostate, std::string> replace_file(const std::filesystem::path& path, const FileContent& content,
                                                         FormerFile* former) {
  const std::filesystem::path target = resolved_target(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;

  const std::filesystem::path temporary = temporary_path_beside(target);
  Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) return util::unexpected(system_error_text(errno));

  auto fail_with = [&](std::string text) {
    ::unlink(temporary.c_str());
    return util::unexpected(std::move(text));
  };
  auto fail = [&](int error) { return fail_with(system_error_text(error)); };
  if (exists && S_ISREG(existing.st_mode)) {
    if (::fchmod(fd.get(), existing.st_mode & 07777) != 0) return fail(errno);
    // Keeping the owner needs privileges we usually lack; the mode is what matters.
    [[maybe_unused]] const int ignored = ::fchown(fd.get(), existing.st_uid, existing.st_gid);
  }
  PieceWriter writer(fd.get());
  util::Expected<std::monostate, std::string> written = std::monostate{};
  try {
    written = content([&writer](std::string_view piece) { return writer.put(piece); });
  } catch (...) {
    // The content could not be made (out of memory, say): nothing is left behind.
    ::unlink(temporary.c_str());
    throw;
  }
  if (!written) return fail_with(std::move(written.error()));
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (fd.close() != 0) return fail(errno);
  // Held open across the rename, the replaced file is freed where `former`
  // is dropped; one that cannot be opened is freed by the rename as usual.
  FormerFile kept;
  if (former && exists && S_ISREG(existing.st_mode))
    kept.fd_ = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  if (former) *former = std::move(kept);
  sync_folder(target.parent_path());
  remove_stale_temporaries(target);
  return std::monostate{};
}

}  // namespace shw_file
