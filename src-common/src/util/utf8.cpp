/*
 * Checks, decodes and writes UTF-8, and cuts or trims text by code point. The validity rules sit
 * in utf8_sequence_length, on which both the validator and the decoder rest. Cutting and trimming
 * read through a wrapper that takes an invalid byte as one unit, so their loops always advance on
 * broken input. Nothing is copied there: the returned views point into the caller's text, which
 * must outlive them.
 */
#include "util/utf8.hpp"

#include <cstdint>
#include <cstring>

#include "util/unicode_tables.hpp"

namespace util {

// Requires at < text.size(), because the lead byte is read before the remaining length is checked.
size_t utf8_sequence_length(std::string_view text, size_t at) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data()) + at;
  const size_t left = text.size() - at;
  const uint8_t lead = s[0];
  if (lead < 0x80) return 1;
  size_t length;
  uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // This check must come before the reads of s[1] and later bytes, which could otherwise lie past
  // the end of the view.
  if (left < length) return 0;
  if (s[1] < low || s[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool is_valid_utf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Plain ASCII goes eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      // A set high bit in any of the eight bytes means non-ASCII, whatever the byte order. The
      // position stays put, so the step below reads one sequence before the fast loop tries again.
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    const size_t length = utf8_sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

CodePoint code_point_at(std::string_view text, size_t at) {
  const size_t length = utf8_sequence_length(text, at);
  if (length == 0) return {};
  const auto lead = static_cast<uint8_t>(text[at]);
  if (length == 1) return {lead, 1};
  static constexpr uint8_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  // The lead byte gives the top bits and each further byte adds six: E2 82 AC goes from 0x2 to
  // 0x82 to 0x20AC.
  char32_t code = lead & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3F);
  return {code, length};
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

namespace {

// The code point at `at`; an invalid byte counts as one, and as no space.
CodePoint code_point_or_byte(std::string_view text, size_t at) {
  const CodePoint point = code_point_at(text, at);
  return point.length == 0 ? CodePoint{0xFFFD, 1} : point;
}

// The start of the code point that ends just before `end`.
size_t previous_start(std::string_view text, size_t end) {
  size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) --start;
  // The candidate counts only if its sequence ends exactly at end. For 'A' followed by a stray
  // 0x80, the walk back reaches 'A', whose length 1 stops short of end, so the stray byte stands
  // alone.
  return start + code_point_or_byte(text, start).length == end ? start : end - 1;
}

}  // namespace

std::string_view utf8_prefix(std::string_view text, size_t count) {
  size_t at = 0;
  for (; count > 0 && at < text.size(); --count) at += code_point_or_byte(text, at).length;
  return text.substr(0, at);
}

bool is_white_space(char32_t c) { return unicode::is_white_space(c); }

std::string_view trim_white_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const CodePoint point = code_point_or_byte(text, begin);
    if (!is_white_space(point.code)) break;
    begin += point.length;
  }
  size_t end = text.size();
  // For text that is all white space, begin has already reached the end, so this loop does not run
  // and the result is empty.
  while (end > begin) {
    const size_t start = previous_start(text, end);
    if (!is_white_space(code_point_or_byte(text, start).code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}  // namespace util
