#pragma once
// Standard base64 (alphabet A-Z a-z 0-9 + /) with "=" padding and no line
// breaks. Decoding is strict: padding must be present and canonical, the
// unused bits of the last symbol must be zero, and nothing else is allowed.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/expected.hpp"

namespace util {

std::string base64_encode(std::span<const uint8_t> bytes);
size_t base64_encoded_size(size_t byte_count);
// Appends the encoding to `out` without building an intermediate string.
void base64_append(std::string& out, std::span<const uint8_t> bytes);

// The error text describes the first fault, e.g. "Invalid padding".
Expected<std::vector<uint8_t>, std::string> base64_decode(std::string_view text);

// Decodes whole quanta with no padding (`quads.size()` a multiple of 4) into
// the 3 bytes each that `out` has room for; false when any symbol is not in
// the alphabet. A piece of a larger text, for decoding one in parts.
bool base64_decode_quanta(std::string_view quads, uint8_t* out);

}  // namespace util
