#pragma once
// Appends little-endian fixed-width numbers, LEB128 varints and
// length-prefixed texts to a byte vector.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace crdt::codec {

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void u8(std::uint8_t v) { out_.push_back(v); }
  void u32_le(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64_le(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f64_le(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u64_le(bits);
  }
  void uleb(std::uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(v));
  }
  // Signed 64-bit values as zigzag-mapped LEB128.
  void sleb64(std::int64_t v) {
    uleb((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
  }
  // Signed 32-bit counters: (c << 1) ^ (c >> 31) as unsigned 32-bit.
  void zigzag32(std::int32_t v) {
    uleb((static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31));
  }
  void text(std::string_view s) {
    uleb(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }
  std::size_t size() const { return out_.size(); }
  std::vector<std::uint8_t>& bytes() { return out_; }

 private:
  std::vector<std::uint8_t>& out_;
};

}  // namespace crdt::codec
