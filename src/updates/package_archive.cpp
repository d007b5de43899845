/*
 * Unpacks a gzip-compressed tar in one pass, without holding the whole archive in memory.
 * unpack_package reads a chunk, adds it to the caller's hash, inflates it and hands the plain
 * bytes to TarUnpacker::feed, which accepts them split at any point because its position is kept
 * in members. Each 512-byte header decides what happens to the content behind it: written to a
 * file, collected as a name for the next entry, or skipped. The first error stops the run, and
 * files written by then stay for the caller to remove.
 */
#include "updates/package_archive.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "updates/synced_file_writer.hpp"

namespace updates {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBlock = 512;
// Compressed bytes per read; the output buffer is four times as large, 256 KiB.
constexpr size_t kReadChunk = 64 * 1024;
// Extended headers (long names) are small; a larger one is not a package of ours.
constexpr uint64_t kMaxHeaderData = 64 * 1024;

util::Unexpected<PackageError> malformed(std::string text) {
  return util::unexpected(PackageError{PackageError::Kind::Malformed, "the update package cannot be unpacked: " + text});
}

util::Unexpected<PackageError> file_system(std::string what, const fs::path& path, int error) {
  return util::unexpected(
      PackageError{PackageError::Kind::FileSystem, what + " " + path.string() + ": " + std::strerror(error)});
}

// Reads a fixed-width text field. It ends at the first NUL or at `size`, since a name that fills
// its field has no terminator. The view points into the header block, so it must be copied before
// the next header overwrites that block.
std::string_view field(const uint8_t* header, size_t offset, size_t size) {
  const char* start = reinterpret_cast<const char*>(header) + offset;
  return {start, strnlen(start, size)};
}

// Parses octal digits padded with spaces or NULs, so "0000644" gives 6*64 + 4*8 + 4 = 420. A blank
// field or a foreign character gives nullopt, not zero.
std::optional<uint64_t> octal(const uint8_t* header, size_t offset, size_t size) {
  // Base-256 sizes (high bit set) are for files far beyond our limits.
  if (header[offset] & 0x80) return std::nullopt;
  std::string_view text = field(header, offset, size);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    // The limit is tested before the digit is added: up to UINT64_MAX >> 3, eight times the value
    // plus 7 still fits in 64 bits.
    if (c < '0' || c > '7' || value > (UINT64_MAX >> 3)) return std::nullopt;
    value = value * 8 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

bool checksum_matches(const uint8_t* header) {
  auto stored = octal(header, 148, 8);
  if (!stored) return false;
  uint64_t sum = 0;
  // The stored sum was made with its own eight bytes counted as spaces, so here they add 8 * 32 =
  // 256 whatever they hold.
  for (size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : header[i];
  return sum == *stored;
}

// A relative path with no way out: no root, no "..", no empty or "." parts.
std::optional<fs::path> safe_relative(std::string_view name) {
  while (name.substr(0, 2) == "./") name.remove_prefix(2);
  while (!name.empty() && name.back() == '/') name.remove_suffix(1);
  if (name.empty() || name.front() == '/') return std::nullopt;
  fs::path path;
  // Takes one part at a time: "./bin/app/" arrives here as "bin/app" and gives two parts, while
  // "bin//app" and "bin/../app" are refused rather than normalized.
  while (!name.empty()) {
    const auto slash = name.find('/');
    const auto part = name.substr(0, slash);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos) return std::nullopt;
    path /= std::string(part);
    if (slash == std::string_view::npos) break;
    name.remove_prefix(slash + 1);
  }
  return path;
}

// The value of "path" in a pax extended header ("<length> path=<value>\n" records).
std::optional<std::string> pax_path(std::string_view records) {
  while (!records.empty()) {
    const auto space = records.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    size_t length = 0;
    for (char c : records.substr(0, space)) {
      if (c < '0' || c > '9') return std::nullopt;
      length = length * 10 + static_cast<size_t>(c - '0');
      // Stops as soon as the length exceeds what is left, which also keeps a long run of digits
      // from overflowing it.
      if (length > records.size()) return std::nullopt;
    }
    // The length counts the whole record, its own digits and the newline included. In "11
    // path=ab\n" the space is at 2, so the text is 11 - 2 - 2 = 7 characters, "path=ab". Requiring
    // at least space + 2 keeps that subtraction from wrapping.
    if (length <= space + 1 || records[length - 1] != '\n') return std::nullopt;
    const auto record = records.substr(space + 1, length - space - 2);
    if (record.substr(0, 5) == "path=") return std::string(record.substr(5));
    records.remove_prefix(length);
  }
  return std::nullopt;
}


// Reads tar blocks as the decompressed bytes arrive and writes the entries.
class TarUnpacker {
 public:
  explicit TarUnpacker(fs::path destination) : destination_(std::move(destination)) {}

  // Each step reports in `used` how much it took. Content and padding must be used up before the
  // next 512 bytes count as a header. Once the archive has ended, further bytes are ignored.
  util::Expected<std::monostate, PackageError> feed(const uint8_t* data, size_t size) {
    while (size > 0 && !ended_) {
      size_t used = 0;
      auto step = content_left_ > 0 || padding_left_ > 0 ? take_data(data, size, used) : take_header(data, size, used);
      if (!step) return step;
      data += used;
      size -= used;
    }
    return std::monostate{};
  }

  // To be called once, after the last feed, as it moves the list out. Stopping between two entries
  // is still an error unless an end block was seen, so an archive cut exactly there is not taken
  // for complete.
  util::Expected<std::vector<UnpackedFile>, PackageError> finish() {
    if (!ended_ && (content_left_ > 0 || padding_left_ > 0 || header_fill_ > 0 || !saw_end_block_))
      return malformed("the archive ends in the middle of an entry");
    return std::move(files_);
  }

 private:
  // Chooses what take_data does with the current entry's content and what finish_entry does at its
  // end.
  enum class Data { Skip, File, LongName, PaxHeader };

  util::Expected<std::monostate, PackageError> take_header(const uint8_t* data, size_t size, size_t& used) {
    // A header may be split between two calls: with 200 bytes held, at most 312 more are taken,
    // and nothing is parsed until all 512 are there.
    used = std::min(size, kBlock - header_fill_);
    std::memcpy(header_.data() + header_fill_, data, used);
    header_fill_ += used;
    if (header_fill_ < kBlock) return std::monostate{};
    header_fill_ = 0;
    return read_header();
  }

  util::Expected<std::monostate, PackageError> read_header() {
    const uint8_t* h = header_.data();
    if (std::all_of(header_.begin(), header_.end(), [](uint8_t b) { return b == 0; })) {
      // One zero block ends the entries; what follows is padding.
      if (saw_end_block_) ended_ = true;
      saw_end_block_ = true;
      return std::monostate{};
    }
    if (saw_end_block_) return malformed("an entry follows the end of the archive");
    if (field(h, 257, 5) != "ustar") return malformed("an entry is not in the tar format");
    if (!checksum_matches(h)) return malformed("an entry's header is damaged");
    auto size = octal(h, 124, 12);
    if (!size) return malformed("an entry's size cannot be read");
    // Counts folders and extended headers too, not just files.
    if (++entries_ > kMaxPackageEntries) return malformed("the archive holds too many entries");

    const char type = static_cast<char>(h[156]);
    std::string name;
    // A name from an extended header takes the place of this header's own and is used up by it.
    if (next_name_) {
      name = std::move(*next_name_);
      next_name_.reset();
    } else {
      const auto prefix = field(h, 345, 155);
      // A longer path is split over two fields: prefix "lib/plugins" and name "a.so" give
      // "lib/plugins/a.so".
      name = prefix.empty() ? std::string(field(h, 0, 100)) : std::string(prefix) + "/" + std::string(field(h, 0, 100));
    }
    content_left_ = *size;
    // Content is filled up to whole blocks: 1300 bytes leave 276 in the last block, so 236 of
    // padding follow. The outer modulo turns 512 into 0 when the size is already a multiple.
    padding_left_ = (kBlock - *size % kBlock) % kBlock;
    switch (type) {
      case 'L':
      case 'x':
        if (*size > kMaxHeaderData) return malformed("an extended header is too large");
        extended_.clear();
        data_ = type == 'L' ? Data::LongName : Data::PaxHeader;
        break;
      case 'g':
        data_ = Data::Skip;
        break;
      case '5': {
        auto opened = start_folder(name);
        if (!opened) return opened;
        data_ = Data::Skip;
        break;
      }
      case '0':
      case '\0': {
        // An unreadable mode counts as 0644, so the file is not marked executable.
        auto opened = start_file(name, octal(h, 100, 8).value_or(0644), *size);
        if (!opened) return opened;
        data_ = Data::File;
        break;
      }
      default:
        // With links refused, no entry can be written through a link that an earlier entry made.
        return malformed("\"" + name + "\" is a link or a special file");
    }
    // An entry without content never reaches the content branch of take_data, so it is finished
    // here; otherwise writer_.finish() would not be called for an empty file.
    if (content_left_ == 0) return finish_entry();
    return std::monostate{};
  }

  util::Expected<std::monostate, PackageError> take_data(const uint8_t* data, size_t size, size_t& used) {
    // Only padding is left. The entry was already finished with its last content byte, so these
    // bytes are just counted off.
    if (content_left_ == 0) {
      used = static_cast<size_t>(std::min<uint64_t>(size, padding_left_));
      padding_left_ -= used;
      return std::monostate{};
    }
    used = static_cast<size_t>(std::min<uint64_t>(size, content_left_));
    if (data_ == Data::File) {
      if (int error = writer_.write({data, used})) return file_system("Could not write", current_, error);
    } else if (data_ == Data::LongName || data_ == Data::PaxHeader) {
      extended_.append(reinterpret_cast<const char*>(data), used);
    }
    content_left_ -= used;
    if (content_left_ == 0) return finish_entry();
    return std::monostate{};
  }

  util::Expected<std::monostate, PackageError> finish_entry() {
    switch (data_) {
      case Data::File:
        if (int error = writer_.finish()) return file_system("Could not write", current_, error);
        break;
      case Data::LongName:
        // c_str() cuts the text at its first NUL, so a terminator stored with the name does not
        // become part of it.
        next_name_ = std::string(extended_.c_str());
        break;
      case Data::PaxHeader:
        if (auto path = pax_path(extended_)) next_name_ = std::move(*path);
        break;
      case Data::Skip:
        break;
    }
    data_ = Data::Skip;
    return std::monostate{};
  }

  util::Expected<std::monostate, PackageError> start_folder(const std::string& name) {
    auto relative = safe_relative(name);
    if (!relative) return malformed("the path \"" + name + "\" leaves the application's folder");
    std::error_code error;
    fs::create_directories(destination_ / *relative, error);
    if (error) return file_system("Could not create", destination_ / *relative, error.value());
    return std::monostate{};
  }

  util::Expected<std::monostate, PackageError> start_file(const std::string& name, uint64_t mode, uint64_t size) {
    auto relative = safe_relative(name);
    if (!relative) return malformed("the path \"" + name + "\" leaves the application's folder");
    // Compared in the cleaned form, so "./a" and "a" are the same file. Folders are not tracked
    // and may repeat.
    if (!seen_.insert(relative->string()).second) return malformed("\"" + name + "\" appears twice");
    // The size declared in the header is charged before the file is created. Twelve octal digits
    // stay below 64 GiB, so the sum passes the limit long before it could wrap.
    unpacked_bytes_ += size;
    if (unpacked_bytes_ > kMaxUnpackedBytes) return malformed("the files are too large");
    current_ = destination_ / *relative;
    std::error_code error;
    fs::create_directories(current_.parent_path(), error);
    if (error) return file_system("Could not create", current_.parent_path(), error.value());
    const bool executable = (mode & 0111) != 0;
    if (int failure = writer_.open(current_, executable ? 0755 : 0644)) return file_system("Could not create", current_, failure);
    // Listed as soon as it is open, but the list gets out only through finish(), which fails if
    // the content was cut short.
    files_.push_back({*relative, executable});
    return std::monostate{};
  }

  fs::path destination_;
  std::array<uint8_t, kBlock> header_{};
  size_t header_fill_ = 0;
  // Content bytes still to come for the current entry; padding_left_ is counted down only after
  // this reaches zero.
  uint64_t content_left_ = 0;
  uint64_t padding_left_ = 0;
  Data data_ = Data::Skip;
  // Content of the current 'L' or 'x' entry, whose size read_header limits to kMaxHeaderData.
  std::string extended_;
  std::optional<std::string> next_name_;
  SyncedFileWriter writer_;
  fs::path current_;
  std::vector<UnpackedFile> files_;
  std::set<std::string> seen_;
  uint64_t unpacked_bytes_ = 0;
  size_t entries_ = 0;
  bool saw_end_block_ = false;
  bool ended_ = false;
};

}  // namespace

util::Expected<std::vector<UnpackedFile>, PackageError> unpack_package(const fs::path& archive,
                                                                      const fs::path& destination,
                                                                      PackageHasher& archive_hash) {
  std::ifstream input(archive, std::ios::binary);
  if (!input) return file_system("Could not read", archive, errno);

  z_stream stream{};
  // 16 + MAX_WBITS: gzip framing only.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return malformed("the decompressor could not start");
  // Runs on every return below, so the error paths need no inflateEnd call of their own.
  struct InflateEnd {
    z_stream* s;
    ~InflateEnd() { inflateEnd(s); }
  } end_guard{&stream};

  TarUnpacker unpacker(destination);
  std::vector<uint8_t> compressed(kReadChunk);
  std::vector<uint8_t> plain(kReadChunk * 4);
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    input.read(reinterpret_cast<char*>(compressed.data()), static_cast<std::streamsize>(compressed.size()));
    const auto got = static_cast<size_t>(input.gcount());
    // A short last read sets the stream's fail bit, and the read after it yields nothing. Being
    // here means the file ran out before the gzip stream did.
    if (got == 0) {
      if (input.bad()) return file_system("Could not read", archive, errno);
      return malformed("the compressed data ends early");
    }
    archive_hash.update({compressed.data(), got});
    stream.next_in = compressed.data();
    stream.avail_in = static_cast<uInt>(got);
    // More output may be pending as long as inflate fills the whole buffer.
    do {
      stream.next_out = plain.data();
      stream.avail_out = static_cast<uInt>(plain.size());
      status = inflate(&stream, Z_NO_FLUSH);
      // Z_BUF_ERROR is no damage: when the previous call filled the buffer exactly and nothing
      // more was pending, the extra call makes no progress and returns it.
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
        return malformed("the compressed data is damaged");
      auto fed = unpacker.feed(plain.data(), plain.size() - stream.avail_out);
      if (!fed) return util::unexpected(std::move(fed.error()));
    } while (stream.avail_out == 0 && status != Z_STREAM_END);
  }
  // Whatever follows the compressed stream is hashed too, but not unpacked.
  while (input) {
    input.read(reinterpret_cast<char*>(compressed.data()), static_cast<std::streamsize>(compressed.size()));
    archive_hash.update({compressed.data(), static_cast<size_t>(input.gcount())});
  }
  return unpacker.finish();
}

}  // namespace updates
