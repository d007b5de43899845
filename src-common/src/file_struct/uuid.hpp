#pragma once
// A 16-byte UUID with its text forms. Reading accepts the 32 digits alone,
// the hyphenated 36-character form, that form in braces, and that form after
// "urn:uuid:" (prefix in any case), digits in either case. Writing always
// gives the hyphenated lower-case form.
#include <array>
#include <compare>
#include <cstring>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "util/expected.hpp"

namespace file_struct {

struct Uuid {
  std::array<uint8_t, 16> bytes{};

  // Spelled out: the pages' standard library has no <=> for std::array.
  std::strong_ordering operator<=>(const Uuid& other) const {
    const int c = std::memcmp(bytes.data(), other.bytes.data(), bytes.size());
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }
  bool operator==(const Uuid&) const = default;

  // "00000000-0000-4000-8000-000000000101"
  std::string to_string() const;
  // The error text describes the fault, e.g. "invalid length: found 3".
  static util::Expected<Uuid, std::string> parse(std::string_view text);
  // For constants written in the code; the text must be valid.
  static Uuid from_literal(std::string_view text);
};

}  // namespace file_struct

template <>
struct std::hash<file_struct::Uuid> {
  size_t operator()(const file_struct::Uuid& uuid) const noexcept {
    uint64_t a, b;
    std::memcpy(&a, uuid.bytes.data(), 8);
    std::memcpy(&b, uuid.bytes.data() + 8, 8);
    return std::hash<uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};
