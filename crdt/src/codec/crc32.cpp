/*
 * Checksums bytes by table lookup: the tables are built at compile time, the main loop folds in
 * eight bytes per step, and a byte-wise loop takes the zero to seven left over.
 */
#include "codec/crc32.hpp"

#include <array>

namespace crdt::codec {

namespace {
// Slicing-by-8 tables: eight bytes per step keeps checksumming far below the
// cost of decoding (a megabyte of text arrives in one update).
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables make_tables() {
  Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  // Table s holds the effect of a byte followed by s zero bytes, so each is derived from the one
  // before and t[0] must be complete first.
  for (std::uint32_t i = 0; i < 256; ++i) {
    for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xff];
  }
  return t;
}
constexpr Tables kTables = make_tables();
}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t c = 0xffffffffu;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  while (n >= 8) {
    // The running value is 32 bits wide, so it meets only the first four bytes. p[0] has seven
    // bytes after it and takes table 7; p[7] has none and takes table 0.
    c ^= std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    const std::uint32_t high =
        std::uint32_t(p[4]) | std::uint32_t(p[5]) << 8 | std::uint32_t(p[6]) << 16 | std::uint32_t(p[7]) << 24;
    c = kTables[7][c & 0xff] ^ kTables[6][(c >> 8) & 0xff] ^ kTables[5][(c >> 16) & 0xff] ^ kTables[4][c >> 24] ^
        kTables[3][high & 0xff] ^ kTables[2][(high >> 8) & 0xff] ^ kTables[1][(high >> 16) & 0xff] ^
        kTables[0][high >> 24];
    p += 8;
    n -= 8;
  }
  while (n--) c = kTables[0][(c ^ *p++) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

}  // namespace crdt::codec
