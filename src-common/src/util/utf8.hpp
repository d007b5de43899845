#pragma once
// UTF-8 validation (rejects overlong forms, surrogates, code points above
// U+10FFFF and cut-off sequences), reading code points and writing them, and
// the few code-point operations that user-facing texts need: cutting to a
// length, trimming white space.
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

// The first `count` code points of `text`; an invalid byte counts as one.
std::string_view utf8_prefix(std::string_view text, size_t count);

// Unicode's White_Space property (the ASCII blanks, NEL, NBSP, the
// typographic spaces, the line and paragraph separators...), from the
// generated table of unicode_tables.hpp.
bool is_white_space(char32_t code_point);
// `text` without white space at either end; invalid bytes are no white space.
std::string_view trim_white_space(std::string_view text);
// Whether `text` has no code point other than white space.
bool is_blank(std::string_view text);

}  // namespace util
