#pragma once
#include <cstdint>
#include <span>

namespace crdt::codec {

// CRC-32 (IEEE 802.3, reflected, as zlib computes it).
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace crdt::codec
