#pragma once
// Helpers shared by the CRDT tests.
#include <cstdint>
#include <string>
#include <vector>

#include "crdt/crdt.hpp"
#include "crdt/json.hpp"

namespace crdt_test {

inline std::string json(const crdt::Document& doc) { return crdt::to_json(doc).dump(); }

// Everything `from` has that `to` lacks.
inline void sync_one_way(crdt::Document& from, crdt::Document& to) {
  auto bytes = from.export_updates(to.oplog_version());
  ASSERT_TRUE(bytes.ok()) << bytes.error().message();
  auto status = to.import(*bytes);
  ASSERT_TRUE(status.ok()) << status.error().message();
}

inline void sync(crdt::Document& a, crdt::Document& b) {
  sync_one_way(a, b);
  sync_one_way(b, a);
}

// Recomputes the checksum after a deliberate edit, so that the reader gets
// past it to the field under test. The checksum is CRC-32 of everything
// after the 10-byte header.
inline std::vector<std::uint8_t> with_fixed_checksum(std::vector<std::uint8_t> b) {
  std::uint32_t c = 0xffffffffu;
  for (std::size_t i = 10; i < b.size(); ++i) {
    c ^= b[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
  }
  c ^= 0xffffffffu;
  for (int i = 0; i < 4; ++i) b[6 + i] = static_cast<std::uint8_t>(c >> (8 * i));
  return b;
}

}  // namespace crdt_test
