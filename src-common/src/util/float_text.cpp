/*
 * Writes floating-point values as short decimal text that reads back to the same value, and parses
 * such text. The writers first reduce a value to sign, digits and decimal point position, and then
 * only place zeros, point and exponent, so the layout does no arithmetic on the value. The digits
 * come from scientific text, made by std::to_chars with libstdc++ and by trial printing elsewhere.
 * Both writers deal with NaN and infinity before asking for digits.
 */
#include "util/float_text.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__GLIBCXX__)
#include <charconv>
#include <locale.h>
// The tested macro is set by the library's own headers, so the test has to follow an include. This
// switch also selects strtod_l in parse_json_double.
#define ORVELLE_HAVE_FLOAT_TO_CHARS 1
#endif

namespace util {
namespace {

// Splits scientific text "-d.ddde±x" into digits and decimal point position.
ShortestDigits from_scientific(const char* text) {
  ShortestDigits out;
  const char* p = text;
  if (*p == '-') {
    out.negative = true;
    ++p;
  }
  for (; *p && *p != 'e' && *p != 'E'; ++p) {
    if (*p >= '0' && *p <= '9') out.digits[out.count++] = *p;
  }
  int exponent = (*p == 'e' || *p == 'E') ? std::atoi(p + 1) : 0;
  // The value is 0.DIGITS times ten to the power `point`: "1.25e2" gives digits 125 and point 3,
  // "5e-3" gives digit 5 and point -2.
  out.point = exponent + 1;
  int leading = 0;
  while (leading < out.count - 1 && out.digits[leading] == '0') ++leading;
  if (leading > 0) {
    std::memmove(out.digits, out.digits + leading, static_cast<size_t>(out.count - leading));
    out.count -= leading;
    out.point -= leading;
  }
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  // Pins zero to one digit before the point, so it is laid out as "0.0", or "-0.0" with the sign
  // kept.
  if (out.count == 1 && out.digits[0] == '0') out.point = 1;
  return out;
}

#if ORVELLE_HAVE_FLOAT_TO_CHARS
template <class F>
ShortestDigits shortest_digits_of(F value) {
  char buffer[64];
  // One byte is held back because to_chars writes no terminator and from_scientific needs one.
  auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific);
  *result.ptr = '\0';
  return from_scientific(buffer);
}
#else
// Tries ever more digits until the text reads back as the same value.
template <class F>
ShortestDigits shortest_digits_of(F value) {
  // Nine and seventeen significant digits are enough to tell any two floats or doubles apart.
  // `precision` counts digits after the point, so it stops one short of that.
  constexpr int max_precision = sizeof(F) == 4 ? 9 : 17;
  char buffer[64];
  for (int precision = 0; precision < max_precision; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, static_cast<double>(value));
    F back;
    if constexpr (sizeof(F) == 4) {
      // Read back as a float, since 0.1f printed as "1e-01" would not compare equal once parsed as
      // a double.
      back = std::strtof(buffer, nullptr);
    } else {
      back = std::strtod(buffer, nullptr);
    }
    if (back == value) return from_scientific(buffer);
  }
  std::snprintf(buffer, sizeof buffer, "%.*e", max_precision - 1, static_cast<double>(value));
  return from_scientific(buffer);
}
#endif

// Lays digits out as JSON: plain decimal while the point stays near the
// digits, otherwise scientific with a bare exponent.
void append_layout(std::string& out, const ShortestDigits& d, int max_plain_point) {
  // With a limit of 16, digits 125 and point 5 give "12500.0", and point 2 gives "12.5". Point -4
  // still gives "0.00001" for digit 1, while -5 turns to "1e-6".
  if (d.negative) out += '-';
  const std::string_view digits(d.digits, static_cast<size_t>(d.count));
  if (d.count <= d.point && d.point <= max_plain_point) {
    out.append(digits);
    out.append(static_cast<size_t>(d.point - d.count), '0');
    out += ".0";
  } else if (0 < d.point && d.point <= max_plain_point) {
    out.append(digits.substr(0, static_cast<size_t>(d.point)));
    out += '.';
    out.append(digits.substr(static_cast<size_t>(d.point)));
  } else if (-5 < d.point && d.point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.point), '0');
    out.append(digits);
  } else {
    out += digits[0];
    if (d.count > 1) {
      out += '.';
      out.append(digits.substr(1));
    }
    out += 'e';
    out += std::to_string(d.point - 1);
  }
}

template <class F>
void append_json_number_of(std::string& out, F value, int max_plain_point) {
  if (!std::isfinite(value)) {
    // JSON has no spelling for NaN or infinity.
    out += "null";
    return;
  }
  append_layout(out, shortest_digits(value), max_plain_point);
}

}  // namespace

ShortestDigits shortest_digits(float value) { return shortest_digits_of(value); }
ShortestDigits shortest_digits(double value) { return shortest_digits_of(value); }

// The limits differ by width: 1e13 has point 14, so the float is written "1e13" and the double
// "10000000000000.0".
void append_json_number(std::string& out, float value) { append_json_number_of(out, value, 13); }
void append_json_number(std::string& out, double value) { append_json_number_of(out, value, 16); }

std::string plain_decimal(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const ShortestDigits d = shortest_digits(value);
  std::string out;
  if (d.negative) out += '-';
  const std::string_view digits(d.digits, static_cast<size_t>(d.count));
  // No exponent is ever used here, so the text grows with the magnitude: 1e20 is written out with
  // all its zeros.
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.point), '0');
    out.append(digits);
  } else if (d.point >= d.count) {
    out.append(digits);
    out.append(static_cast<size_t>(d.point - d.count), '0');
    out += ".0";
  } else {
    out.append(digits.substr(0, static_cast<size_t>(d.point)));
    out += '.';
    out.append(digits.substr(static_cast<size_t>(d.point)));
  }
  return out;
}

bool parse_json_double(std::string_view text, double& out) {
  char small[64];
  std::string large;
  const char* start;
  // The view need not end in a zero byte, which strtod needs, so the text is copied; up to 63
  // characters fit without a std::string copy.
  if (text.size() < sizeof small) {
    std::memcpy(small, text.data(), text.size());
    small[text.size()] = '\0';
    start = small;
  } else {
    large.assign(text);
    start = large.c_str();
  }
  errno = 0;
#if ORVELLE_HAVE_FLOAT_TO_CHARS
  // The desktop process may run under a locale with a decimal comma.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  // No end pointer is taken, so the caller must already know the text is one number: trailing
  // characters go unnoticed, and text without a number gives 0.0.
  out = strtod_l(start, nullptr, c_locale);
#else
  out = std::strtod(start, nullptr);
#endif
  // Too large a number, such as "1e999", parses to infinity and returns false, with `out` already
  // overwritten. One too small for a double is accepted as zero or nearly so.
  return std::isfinite(out);
}

}  // namespace util
