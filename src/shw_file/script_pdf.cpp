/*
 * Serves ranges of a PDF from memory or from a file descriptor, and moves it from the first to the
 * second at most once. The mutex guards only which of the two is in use; copying, reading and
 * writing the bytes run outside it. A reader takes both members in one locked step and then works
 * on what it took.
 */
#include "shw_file/script_pdf.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace shw_file {
namespace {

std::string unreadable(int error) {
  return "The script PDF could not be read: " + std::string(std::strerror(error)) + " (os error " +
         std::to_string(error) + ")";
}

std::optional<std::string> outside_of(std::uint64_t size, std::uint64_t offset, std::uint64_t length) {
  // Subtracting instead of adding offset and length keeps huge values from wrapping round. With
  // size 10 and offset 4, length 6 passes and 7 fails; an empty range at 10 passes.
  if (offset <= size && length <= size - offset) return std::nullopt;
  return "The range of " + std::to_string(length) + " bytes from " + std::to_string(offset) +
         " lies outside the script PDF of " + std::to_string(size) + " bytes";
}

// A file no other process finds by name: an anonymous one where the file
// system makes them, else a named one removed at once.
int unlinked_file_in(const std::filesystem::path& folder) {
  // With O_TMPFILE, O_EXCL means the file can never be linked to a name later.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = (folder / ".orvelle-script-XXXXXX").string();
  // The call writes the chosen name into `pattern`, which the unlink then needs.
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(pattern.c_str());
  return named;
}

bool held_in_memory(int fd) {
  struct statfs info {};
  // A file system that cannot be identified counts as memory, so its folder is passed over.
  if (::fstatfs(fd, &info) != 0) return true;
  return info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC;
}

bool write_whole(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    // Zero ends the loop too, since it would otherwise retry without progress.
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// A file in `folder` on a disk holding `bytes`, flushed; -1 when there is none.
int file_holding(const std::filesystem::path& folder, std::span<const std::uint8_t> bytes) {
  // A folder that could not be made shows when opening the file in it fails.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const int fd = unlinked_file_in(folder);
  if (fd < 0) return -1;
  // The file system is checked before megabytes are written to it. The flush comes last, so a late
  // write error appears while the caller still has the bytes in memory.
  if (held_in_memory(fd) || !write_whole(fd, bytes) || ::fsync(fd) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::shared_ptr<ScriptPdf> ScriptPdf::keep(PdfBytes bytes) { return std::make_shared<ScriptPdf>(std::move(bytes)); }

// `size_` is declared before `memory_`, so the size is taken before the bytes are moved away.
ScriptPdf::ScriptPdf(PdfBytes bytes)
    : size_(bytes.size()), memory_(std::make_shared<const PdfBytes>(std::move(bytes))) {}

ScriptPdf::~ScriptPdf() {
  if (fd_ >= 0) ::close(fd_);
}

bool ScriptPdf::in_file() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

util::Expected<std::monostate, std::string> ScriptPdf::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (auto outside = outside_of(size_, offset, out.size())) return util::unexpected(std::move(*outside));
  std::shared_ptr<const PdfBytes> memory;
  int fd = -1;
  {
    std::lock_guard lock(mutex_);
    // This share keeps the bytes alive if a move drops `memory_` during the copy. Without it `fd`
    // is open, and stays so until destruction.
    memory = memory_;
    fd = fd_;
  }
  if (memory) {
    if (!out.empty()) std::memcpy(out.data(), memory->data() + offset, out.size());
    return std::monostate{};
  }
  std::size_t done = 0;
  while (done < out.size()) {
    // pread takes its own offset, so readers on several threads share no file position.
    const ssize_t got = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return util::unexpected(unreadable(errno));
    // Only this process holds the file, at its full size: an early end means
    // it was changed behind our back, and no short piece goes out as the PDF.
    if (got == 0) return util::unexpected(unreadable(EIO));
    done += static_cast<std::size_t>(got);
  }
  return std::monostate{};
}

util::Expected<PdfBytes, std::string> ScriptPdf::read_range(std::uint64_t offset, std::uint64_t length) const {
  // Checked before allocating, so an outlandish length is refused without asking for that much
  // memory.
  if (auto outside = outside_of(size_, offset, length)) return util::unexpected(std::move(*outside));
  PdfBytes bytes(static_cast<std::size_t>(length));
  auto filled = read(offset, bytes);
  if (!filled) return util::unexpected(std::move(filled.error()));
  return bytes;
}

util::Expected<PdfBytes, std::string> ScriptPdf::read_all() const { return read_range(0, size_); }

bool ScriptPdf::move_to_file(const ScriptPdfPlaces& places) const {
  std::shared_ptr<const PdfBytes> memory;
  {
    std::lock_guard lock(mutex_);
    memory = memory_;
  }
  if (!memory || memory->size() < places.smallest_in_file) return false;
  for (const auto& folder : places.folders) {
    // Written without the lock so that readers go on meanwhile; two moves may therefore both get
    // this far, and the second gives up its file below.
    const int fd = file_holding(folder, *memory);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
      // Another move got there first.
      ::close(fd);
      return false;
    }
    // Both members change under one lock, so no reader finds neither source.
    fd_ = fd;
    memory_.reset();
    return true;
  }
  return false;
}

}  // namespace shw_file
