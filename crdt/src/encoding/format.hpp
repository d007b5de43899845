#pragma once
// Constants of the binary format (docs/format.md describes every field).
#include <array>
#include <cstdint>

namespace crdt::detail::format {

inline constexpr std::array<std::uint8_t, 4> kMagic = {'O', 'R', 'V', 'C'};
// What the writer writes; readers also take every version from kOldestVersion on.
inline constexpr std::uint8_t kVersion = 2;
inline constexpr std::uint8_t kOldestVersion = 1;
inline constexpr std::size_t kHeaderBytes = 10;  // magic, version, mode, checksum

enum class Mode : std::uint8_t { Snapshot = 1, Updates = 2 };

enum class ValueTag : std::uint8_t {
  Null = 0,
  False = 1,
  True = 2,
  Int = 3,
  Double = 4,
  String = 5,
  NewMap = 6,
  NewList = 7,
  Link = 8,
};
inline constexpr std::uint8_t kValueTagCount = 9;

// Container table entry: bit 0 the kind (0 map, 1 list), bit 1 set for a root.
inline constexpr std::uint8_t kContainerRootBit = 2;

}  // namespace crdt::detail::format
