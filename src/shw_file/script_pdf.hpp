#pragma once
// The script PDF an open show keeps for its whole session. The core only
// ever reads it in pieces (ranges for the page's viewer, the whole for a save
// or a joining collaborator), so a large one need not sit in the process's
// memory: `move_to_file` writes it to an unlinked temporary file on a disk,
// flushed, and from then on it is read back with pread, its pages held by
// the system's file cache, which gives them up under memory pressure and
// reads them again from the disk. Where no such file can be made, the bytes
// stay in memory. The content never changes: other bytes make another one.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "util/expected.hpp"

namespace shw_file {

using PdfBytes = std::vector<std::uint8_t>;

// Where large script PDFs may be kept outside memory.
struct ScriptPdfPlaces {
  // Tried in order; each is made when missing. Folders on file systems held
  // in memory (tmpfs, ramfs) are passed over: a file there is memory still.
  std::vector<std::filesystem::path> folders;
  // Smaller PDFs stay in memory: a file would save little.
  std::size_t smallest_in_file = std::size_t{4} << 20;
};

class ScriptPdf {
 public:
  // The bytes, in memory until `move_to_file`.
  static std::shared_ptr<ScriptPdf> keep(PdfBytes bytes);
  explicit ScriptPdf(PdfBytes bytes);
  ScriptPdf(const ScriptPdf&) = delete;
  ScriptPdf& operator=(const ScriptPdf&) = delete;
  ~ScriptPdf();

  std::uint64_t size() const { return size_; }

  // Fills `out` with the bytes from `offset` on; the range must lie within
  // the PDF. Fails with the system's text when the file cannot be read.
  util::Expected<std::monostate, std::string> read(std::uint64_t offset, std::span<std::uint8_t> out) const;
  util::Expected<PdfBytes, std::string> read_range(std::uint64_t offset, std::uint64_t length) const;
  util::Expected<PdfBytes, std::string> read_all() const;

  // Writes the bytes to a new unlinked file in the first of `places` that
  // takes them whole and flushes them to the disk; only then are they read
  // from there and let go in memory (readers still copying from them keep
  // them until they are done). False, with the bytes still in memory, for a
  // small PDF, one already in a file, or when no file could be made.
  // Const: what the PDF holds stays the same, only where it is read from
  // changes; safe beside readers on other threads.
  bool move_to_file(const ScriptPdfPlaces& places) const;
  bool in_file() const;

 private:
  std::uint64_t size_;
  mutable std::mutex mutex_;
  // Exactly one of the two: the bytes in memory, or the file holding them
  // (open until the PDF is dropped).
  mutable std::shared_ptr<const PdfBytes> memory_;
  mutable int fd_ = -1;
};

using SharedScriptPdf = std::shared_ptr<const ScriptPdf>;

}  // namespace shw_file
