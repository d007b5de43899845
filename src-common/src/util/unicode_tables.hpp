#pragma once
// The Unicode properties that white space and case folding need, from one
// generated table (unicode_tables.cpp) that the core and the pages' module
// share, whatever their C++ libraries know of Unicode.
#include <cstdint>
#include <span>

namespace util::unicode {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Code points first, first + stride, ... up to last map to code point + delta.
struct LowercaseRun {
  char32_t first;
  char32_t last;
  uint8_t stride;
  int32_t delta;
};

// A code point whose lower case is several code points, as UTF-8.
struct LowercaseExpansion {
  char32_t code_point;
  const char* utf8;
};

struct Tables {
  std::span<const CodePointRange> white_space;
  std::span<const CodePointRange> cased;
  std::span<const CodePointRange> case_ignorable;
  std::span<const LowercaseRun> lowercase_runs;
  std::span<const LowercaseExpansion> lowercase_expansions;
};

const Tables& tables();

bool is_white_space(char32_t c);
bool is_cased(char32_t c);
bool is_case_ignorable(char32_t c);

// The full lower-case mapping without context: `expansion` is set (and the
// return value meaningless) when the code point lowers to several.
char32_t lowercase(char32_t c, const char** expansion);

}  // namespace util::unicode
