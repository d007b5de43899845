#pragma once
// The head of one JSON value as a source presents it: the whole value for a
// scalar, only the kind for an array or object (which the reader then walks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace file_struct::json_io {

enum class Found : uint8_t { null, boolean, unsigned_integer, signed_integer, floating, string, array, object };

struct Head {
  Found kind = Found::null;
  bool boolean = false;
  uint64_t unsigned_integer = 0;  // non-negative integers
  int64_t signed_integer = 0;     // negative integers
  double floating = 0;            // numbers written with a fraction or exponent
  std::string_view string;        // valid until the source is used again
  std::string* movable = nullptr; // when set, the string may be moved out of here
  size_t start = 0;               // text path: offset of the value's first byte

  bool is_number() const {
    return kind == Found::unsigned_integer || kind == Found::signed_integer || kind == Found::floating;
  }
  double as_double() const {
    if (kind == Found::unsigned_integer) return static_cast<double>(unsigned_integer);
    if (kind == Found::signed_integer) return static_cast<double>(signed_integer);
    return floating;
  }
  std::string take_string() const { return movable ? std::move(*movable) : std::string(string); }
};

}  // namespace file_struct::json_io
