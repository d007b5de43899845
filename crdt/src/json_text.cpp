#include "json_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#ifndef __EMSCRIPTEN__
#include <charconv>
#endif

namespace crdt::detail {

#ifdef __EMSCRIPTEN__
namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Fixed notation of `digits` × 10^-decimals, trailing zeros of the fraction left out.
std::string fixed_text(bool negative, std::uint64_t digits, int decimals) {
  char buf[40];
  char* end = buf + sizeof buf;
  char* at = end;
  bool fraction = false;
  for (int i = 0; i < decimals; ++i, digits /= 10) {
    const auto digit = static_cast<char>('0' + digits % 10);
    if (!fraction && digit == '0') continue;
    fraction = true;
    *--at = digit;
  }
  if (fraction) *--at = '.';
  do {
    *--at = static_cast<char>('0' + digits % 10);
    digits /= 10;
  } while (digits != 0);
  if (negative) *--at = '-';
  return std::string(at, end);
}

// The decimal D with the fewest decimals that reads back as v: when it has at
// most 15 significant digits it is also what "%.15g" rounds v to (v lies
// within half an ulp of D, far closer than half a step of the 15-digit
// grid), and in this range "%g" writes it in fixed notation.
std::optional<std::string> short_decimal_text(double v) {
  const double a = std::fabs(v);
  if (!(a >= 1e-4 && a < 1e15)) return std::nullopt;
  for (int decimals = 0; decimals < 16; ++decimals) {
    const double scaled = a * kPowersOfTen[decimals];
    if (scaled >= 1e15) return std::nullopt;
    // Both operands are exact, so the quotient is the double nearest to D, as reading D gives.
    if (scaled != std::floor(scaled) || scaled / kPowersOfTen[decimals] != a) continue;
    return fixed_text(v < 0, static_cast<std::uint64_t>(scaled), decimals);
  }
  return std::nullopt;
}

// What the C library's "%.15g" writes for a finite v, with more digits (up
// to 17) only when 15 do not read back as v. Most doubles of a show
// (positions read from decimal texts) take the few integer steps above
// instead of the C library's formatting and reading, which took a large
// share of the module's first JSON text of a show in the page's engine.
std::string printf_double_text(double v) {
  if (auto text = short_decimal_text(v)) return *text;
  char buf[40];
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

}  // namespace
#endif

std::string format_double(double v) {
  if (!std::isfinite(v)) return "null";
#ifdef __EMSCRIPTEN__
  // libc++ 13 has no floating-point to_chars; the module's locale is always "C".
  std::string s = printf_double_text(v);
#else
  // Not printf: a desktop application may run under a locale with a decimal comma.
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, res.ptr);
#endif
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

void JsonTextWriter::number(double v) { value(format_double(v)); }

// Plain characters go out in runs: most texts need no escape at all.
void JsonTextWriter::quote(std::string_view s) {
  out_ += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.append(s.data() + run, i - run);
    run = i + 1;
    escape(c);
  }
  out_.append(s.data() + run, s.size() - run);
  out_ += '"';
}

void JsonTextWriter::escape(unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"':
      out_ += "\\\"";
      break;
    case '\\':
      out_ += "\\\\";
      break;
    case '\n':
      out_ += "\\n";
      break;
    case '\r':
      out_ += "\\r";
      break;
    case '\t':
      out_ += "\\t";
      break;
    case '\b':
      out_ += "\\b";
      break;
    case '\f':
      out_ += "\\f";
      break;
    default:
      out_ += "\\u00";
      out_ += kHex[c >> 4];
      out_ += kHex[c & 15];
  }
}

}  // namespace crdt::detail
