#pragma once
// Reads what ByteWriter writes, checking every bound. The first failure
// sticks: later reads return zero values, and `error()` names the first
// problem, so decoders can check once per record instead of per field.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "crdt/result.hpp"

namespace crdt::codec {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t u8() {
    if (!error_ && pos_ < bytes_.size()) return bytes_[pos_++];
    return u8_checked();
  }
  std::uint32_t u32_le();
  std::uint64_t u64_le();
  double f64_le();
  // At most 10 bytes; a 10th byte above 1 overflows 64 bits.
  std::uint64_t uleb() {
    // Most numbers are short and far from the end: no bound checks per byte.
    if (!error_ && bytes_.size() - pos_ >= 10) {
      const std::uint8_t* p = bytes_.data() + pos_;
      std::uint64_t v = 0;
      for (int i = 0; i < 9; ++i) {
        v |= std::uint64_t(p[i] & 0x7f) << (7 * i);
        if (!(p[i] & 0x80)) {
          pos_ += static_cast<std::size_t>(i) + 1;
          return v;
        }
      }
    }
    return uleb_checked();
  }
  // An unsigned LEB128 that must not exceed `max`.
  std::uint64_t uleb_max(std::uint64_t max, const char* what);
  std::int64_t sleb64();
  // At most 5 bytes, value within 32 bits.
  std::int32_t zigzag32();
  // A count of items that each take at least `min_item_bytes`: bounded by
  // what is left, so nothing is allocated for counts the bytes cannot hold.
  std::size_t count(std::size_t min_item_bytes, const char* what);
  // A length-prefixed UTF-8 text.
  std::string_view text();
  std::span<const std::uint8_t> take(std::size_t n);

  std::size_t remaining() const { return failed() ? 0 : bytes_.size() - pos_; }
  std::size_t position() const { return pos_; }
  bool at_end() const { return pos_ == bytes_.size(); }
  bool failed() const { return error_.has_value(); }
  const Error& error() const { return *error_; }
  void fail(Errc code, std::string detail);

 private:
  bool need(std::size_t n, const char* what);
  std::uint8_t u8_checked();
  std::uint64_t uleb_checked();
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::optional<Error> error_;
};

}  // namespace crdt::codec
