#pragma once
// UTF-8 validation (rejects overlong forms, surrogates, code points above
// U+10FFFF and cut-off sequences), reading code points and writing them.
#include <cstddef>
#include <string>
#include <string_view>

namespace util {

// Length of the valid sequence starting at text[at], or 0 when it is invalid.
size_t utf8_sequence_length(std::string_view text, size_t at);

bool is_valid_utf8(std::string_view text);

struct CodePoint {
  char32_t code = 0;
  size_t length = 0;  // 0: the bytes at this place are not valid UTF-8
};
CodePoint code_point_at(std::string_view text, size_t at);

// Requires a Unicode scalar value.
void append_utf8(std::string& out, char32_t code);

}  // namespace util
