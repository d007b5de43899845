#pragma once
// Object keys that stand for unsigned 32-bit numbers: the category ids that
// key a user's category visibility in schemas 0.11.0 to 0.12.4. The key text
// must be one JSON number and nothing else; written back as decimal text.
#include <cstdint>
#include <string>
#include <string_view>

#include "file_struct/json_io/codec.hpp"

namespace file_struct::older {

// Reads `key` as a u32 or fails `source` with the key's own message. Number
// faults name their place inside the key text ("at line 1 column 2").
bool read_numeric_key(json_io::Source& source, std::string_view key, uint32_t& out);

}  // namespace file_struct::older

namespace file_struct::json_io {

template <>
struct KeyCodec<uint32_t> {
  static bool read(Source& source, std::string_view key, uint32_t& out) {
    return older::read_numeric_key(source, key, out);
  }
  static std::string write(uint32_t key) { return std::to_string(key); }
};

}  // namespace file_struct::json_io
