#pragma once
// Floating-point numbers as text, the same in the core and in the pages'
// WebAssembly module (whose C++ library has no floating-point to_chars or
// from_chars). Conversions never depend on the process locale.
#include <string>
#include <string_view>

namespace util {

// The shortest decimal digits that read back as the same value:
// value = 0.d1 d2 ... dn × 10^point, digits without leading or trailing zeros.
struct ShortestDigits {
  char digits[24];
  int count = 0;
  int point = 0;
  bool negative = false;
};

// Requires a finite value; zero gives the single digit "0" with point 1.
ShortestDigits shortest_digits(float value);
ShortestDigits shortest_digits(double value);

// JSON number text: 330.0f -> "330.0", 0.1f -> "0.1", 1e20 -> "1e20". The
// 32-bit form uses the shortest digits of the float, not of the double.
void append_json_number(std::string& out, float value);
void append_json_number(std::string& out, double value);

// Plain decimal text for messages: never an exponent, always a decimal point
// ("3.0", "1700000000000.0"); "inf", "-inf" and "NaN" otherwise.
std::string plain_decimal(double value);

// Reads a JSON number text (already checked for JSON number syntax) as the
// nearest double. Returns false when its magnitude exceeds the double range.
bool parse_json_double(std::string_view text, double& out);

}  // namespace util
