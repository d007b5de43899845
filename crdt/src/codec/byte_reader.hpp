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

  std::uint8_t u8();
  std::uint32_t u32_le();
  std::uint64_t u64_le();
  double f64_le();
  // At most 10 bytes; a 10th byte above 1 overflows 64 bits.
  std::uint64_t uleb();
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
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::optional<Error> error_;
};

}  // namespace crdt::codec
