#include "json_text.hpp"

#include <cmath>
#include <cstdlib>
#ifndef __EMSCRIPTEN__
#include <charconv>
#endif

namespace crdt::detail {

std::string format_double(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[40];
#ifdef __EMSCRIPTEN__
  // libc++ 13 has no floating-point to_chars; the module's locale is always "C".
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::string s(buf);
#else
  // Not printf: a desktop application may run under a locale with a decimal comma.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, res.ptr);
#endif
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

void JsonTextWriter::number(double v) { value(format_double(v)); }

void JsonTextWriter::quote(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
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
        if (c < 0x20) {
          out_ += "\\u00";
          out_ += kHex[c >> 4];
          out_ += kHex[c & 15];
        } else {
          out_ += static_cast<char>(c);
        }
    }
  }
  out_ += '"';
}

}  // namespace crdt::detail
