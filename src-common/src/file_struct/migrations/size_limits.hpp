#pragma once
// Every user of a show gets a visibility entry for every category, in the
// upgrade to 0.11.0 and in reference repair. A file with many of both would
// make them allocate users × categories entries, far more than the file's
// own size; such shows are refused instead.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace file_struct::migrations {

// Generous: a real show has tens of users and categories.
inline constexpr uint64_t kMaxVisibilityEntries = 1'000'000;

// The reason to refuse a show of this many users and categories, if any.
inline std::optional<std::string> too_many_visibility_entries(size_t users, size_t categories) {
  if (static_cast<uint64_t>(users) * categories <= kMaxVisibilityEntries) return std::nullopt;
  return "the show has " + std::to_string(users) + " users and " + std::to_string(categories) +
         " cue categories, more visibility entries than " + std::to_string(kMaxVisibilityEntries);
}

}  // namespace file_struct::migrations
