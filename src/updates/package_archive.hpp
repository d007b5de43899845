#pragma once
// Unpacking an update package: a gzip-compressed tar archive of the files
// that make up the installed application, with paths relative to its
// folder. Only regular files and folders are accepted; no path may leave
// the destination.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "updates/minisign.hpp"
#include "updates/package_error.hpp"
#include "util/expected.hpp"

namespace updates {

struct UnpackedFile {
  std::filesystem::path relative;  // as in the archive, without "./"
  bool executable = false;
};

// Limits on what a package may unpack to.
inline constexpr uint64_t kMaxUnpackedBytes = 4ull << 30;
inline constexpr size_t kMaxPackageEntries = 100'000;

// Unpacks `archive` into the empty folder `destination`, hashing the archive's
// bytes as they are read so the caller can compare them with what was verified.
util::Expected<std::vector<UnpackedFile>, PackageError> unpack_package(const std::filesystem::path& archive,
                                                                      const std::filesystem::path& destination,
                                                                      PackageHasher& archive_hash);

}  // namespace updates
