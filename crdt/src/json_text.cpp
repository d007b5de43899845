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
