#include "pdf_migration/text_normalization.hpp"

#include <vector>

#include "util/unicode_tables.hpp"
#include "util/utf8.hpp"

namespace pdf_migration {
namespace {

// A byte that is not part of valid UTF-8 is carried as a value above the
// Unicode range: it has no property and lowers to itself.
constexpr char32_t raw_byte_base = 0x110000;
constexpr char32_t capital_sigma = 0x03A3;
constexpr char32_t small_sigma = 0x03C3;
constexpr char32_t final_sigma = 0x03C2;

std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const util::CodePoint point = util::code_point_at(text, i);
    if (point.length == 0) {
      out.push_back(raw_byte_base + static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.push_back(point.code);
      i += point.length;
    }
  }
  return out;
}

bool is_white_space(char32_t c) { return c < raw_byte_base && util::is_white_space(c); }

// Skipping case-ignorable characters from `i` in steps of `step`, is the
// first other character cased?
bool cased_beyond_ignorables(const std::vector<char32_t>& text, size_t i, int step) {
  for (; i < text.size(); i += static_cast<size_t>(step)) {
    const char32_t c = text[i];
    if (c >= raw_byte_base) return false;
    if (util::unicode::is_case_ignorable(c)) continue;
    return util::unicode::is_cased(c);
  }
  return false;
}

// Capital sigma is final when a cased letter comes before it and none after
// it (case-ignorable characters between are skipped).
bool sigma_is_final(const std::vector<char32_t>& text, size_t at) {
  const bool cased_before = at > 0 && cased_beyond_ignorables(text, at - 1, -1);
  return cased_before && !cased_beyond_ignorables(text, at + 1, 1);
}

void append_lowercase(std::string& out, const std::vector<char32_t>& text, size_t at) {
  const char32_t c = text[at];
  if (c >= raw_byte_base) {
    out += static_cast<char>(c - raw_byte_base);
    return;
  }
  if (c == capital_sigma) {
    util::append_utf8(out, sigma_is_final(text, at) ? final_sigma : small_sigma);
    return;
  }
  const char* expansion;
  const char32_t lower = util::unicode::lowercase(c, &expansion);
  if (expansion) {
    out += expansion;
  } else {
    util::append_utf8(out, lower);
  }
}

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string normalize_ascii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  for (const char c : text) {
    if (is_white_space(static_cast<unsigned char>(c))) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return out;
}

}  // namespace

std::string normalize(std::string_view text) {
  if (is_ascii(text)) return normalize_ascii(text);
  const std::vector<char32_t> decoded = decode(text);
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  for (size_t i = 0; i < decoded.size(); ++i) {
    if (is_white_space(decoded[i])) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    append_lowercase(out, decoded, i);
  }
  return out;
}

}  // namespace pdf_migration
