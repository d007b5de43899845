#pragma once
// UTF-8 validation: rejects overlong forms, surrogates, code points above
// U+10FFFF and cut-off sequences.
#include <cstddef>
#include <string_view>

namespace util {

// Length of the valid sequence starting at text[at], or 0 when it is invalid.
size_t utf8_sequence_length(std::string_view text, size_t at);

bool is_valid_utf8(std::string_view text);

}  // namespace util
