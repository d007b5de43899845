/*
 * Reads numbers, texts and byte runs from a span by advancing one position. The first failure is
 * kept and makes later length checks fail, so callers can read several fields and test `failed()`
 * once before using them. Failed reads give zero or an empty view.
 */
#include "codec/byte_reader.hpp"

#include <cstring>

#include "codec/utf8.hpp"

namespace crdt::codec {

void ByteReader::fail(Errc code, std::string detail) {
  // Later errors are mostly consequences of the first, so only that one is kept, with the position
  // reached.
  if (!error_) {
    error_ = Error{code, std::move(detail) + " at byte " + std::to_string(pos_)};
  }
}

bool ByteReader::need(std::size_t n, const char* what) {
  if (failed()) return false;
  // Compares with the bytes left instead of computing `pos_ + n`, which could wrap around for a
  // huge `n`.
  if (bytes_.size() - pos_ < n) {
    fail(Errc::Truncated, std::string("truncated ") + what);
    return false;
  }
  return true;
}

std::uint8_t ByteReader::u8_checked() {
  if (!need(1, "byte")) return 0;
  return bytes_[pos_++];
}

std::uint32_t ByteReader::u32_le() {
  if (!need(4, "32-bit number")) return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(bytes_[pos_ + i]) << (8 * i);
  pos_ += 4;
  return v;
}

std::uint64_t ByteReader::u64_le() {
  if (!need(8, "64-bit number")) return 0;
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t(bytes_[pos_ + i]) << (8 * i);
  pos_ += 8;
  return v;
}

double ByteReader::f64_le() {
  std::uint64_t bits = u64_le();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Seven bits per byte, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
std::uint64_t ByteReader::uleb_checked() {
  std::uint64_t v = 0;
  for (int i = 0; i < 10; ++i) {
    if (!need(1, "varint")) return 0;
    std::uint8_t b = bytes_[pos_++];
    // The tenth byte starts at bit 63, so only 0 or 1 fits; this also refuses a continuation flag
    // there.
    if (i == 9 && b > 1) {
      fail(Errc::Malformed, "varint overflows 64 bits");
      return 0;
    }
    v |= std::uint64_t(b & 0x7f) << (7 * i);
    if (!(b & 0x80)) return v;
  }
  fail(Errc::Malformed, "varint longer than 10 bytes");
  return 0;
}

std::uint64_t ByteReader::uleb_max(std::uint64_t max, const char* what) {
  std::uint64_t v = uleb();
  if (!failed() && v > max) {
    fail(Errc::Malformed, std::string(what) + " out of range");
    return 0;
  }
  return v;
}

std::int64_t ByteReader::sleb64() {
  std::uint64_t u = uleb();
  // Undoes zigzag: the low bit becomes an all-ones or all-zeros mask. 3 gives 1 ^ -1 = -2, and 4
  // gives 2.
  return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
}

std::int32_t ByteReader::zigzag32() {
  std::uint64_t u = 0;
  for (int i = 0; i < 5; ++i) {
    if (!need(1, "varint")) return 0;
    std::uint8_t b = bytes_[pos_++];
    u |= std::uint64_t(b & 0x7f) << (7 * i);
    if (!(b & 0x80)) {
      // Five bytes carry 35 bits, so the upper three have to be checked before narrowing.
      if (u > 0xffffffffu) {
        fail(Errc::Malformed, "counter exceeds 32 bits");
        return 0;
      }
      std::uint32_t z = static_cast<std::uint32_t>(u);
      return static_cast<std::int32_t>((z >> 1) ^ (~(z & 1) + 1));
    }
  }
  fail(Errc::Malformed, "counter varint longer than 5 bytes");
  return 0;
}

std::size_t ByteReader::count(std::size_t min_item_bytes, const char* what) {
  std::uint64_t n = uleb();
  if (failed()) return 0;
  if (min_item_bytes == 0) min_item_bytes = 1;
  // Dividing avoids overflow in a product. With 10 bytes left and items of at least 4, a count of
  // 3 is refused before the caller allocates.
  if (n > remaining() / min_item_bytes) {
    fail(Errc::LimitExceeded, std::string(what) + " count larger than the bytes that follow");
    return 0;
  }
  return static_cast<std::size_t>(n);
}

// Returns a view into the input, valid only while those bytes live. Invalid text leaves the
// position at its start, which the error then names.
std::string_view ByteReader::text() {
  std::size_t n = count(1, "text length");
  if (!need(n, "text")) return {};
  std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
  if (!is_valid_utf8(s)) {
    fail(Errc::InvalidUtf8, "text is not UTF-8");
    return {};
  }
  pos_ += n;
  return s;
}

std::span<const std::uint8_t> ByteReader::take(std::size_t n) {
  if (!need(n, "bytes")) return {};
  auto s = bytes_.subspan(pos_, n);
  pos_ += n;
  return s;
}

}  // namespace crdt::codec
