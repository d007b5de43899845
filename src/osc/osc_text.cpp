/*
 * Turns decoded OSC messages into one line of text. The address comes first, then each argument in
 * a form chosen from the type it holds, with arrays handled by recursion. Strings and the address
 * go through the same quoting routine, which copies plain ASCII in runs and decodes the rest one
 * code point at a time. Nothing is kept between calls.
 */
#include "osc/osc_text.hpp"

#include <cmath>

#include <fmt/format.h>

#include "util/utf8.hpp"
#include "util/float_text.hpp"

namespace osc {
namespace {

// A template so that the digits are found for the argument's own type: 0.1 held in a float gives
// "0.1", where widening it to double first would give 0.10000000149011612.
template <class F>
std::string plain_number_of(F value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const util::ShortestDigits d = util::shortest_digits(value);
  const std::string_view digits(d.digits, static_cast<std::size_t>(d.count));
  std::string out = d.negative ? "-" : "";
  // The value is 0.DIGITS times ten to the power of `point`: digits "5" with point -1 give "0.05",
  // "12" with point 4 give "1200", and "125" with point 2 give "12.5".
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.point), '0');
    out += digits;
  } else if (d.point >= d.count) {
    out += digits;
    out.append(static_cast<std::size_t>(d.point - d.count), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(d.point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(d.point));
  }
  return out;
}

// Characters that would be invisible or would move the text around.
bool is_printable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  // Soft hyphen, zero-width characters and direction marks, line and paragraph separators,
  // direction embeddings and overrides.
  if (c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)) return false;
  if ((c >= 0x2060 && c <= 0x2064) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)) return false;
  return c != 0xFFFE && c != 0xFFFF;
}

// How many characters from `at` on stand for themselves: printable ASCII
// other than the two that are escaped.
std::size_t plain_run(std::string_view text, std::size_t at) {
  // Bytes of 0x80 and above end the run whether `char` is signed or not: they compare as negative
  // or as above 0x7E.
  std::size_t end = at;
  while (end < text.size() && text[end] >= 0x20 && text[end] < 0x7F && text[end] != '"' && text[end] != '\\') ++end;
  return end - at;
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    // A long text (a JSON reply) is mostly such runs: copied whole.
    if (const std::size_t run = plain_run(text, at); run > 0) {
      out.append(text.substr(at, run));
      at += run;
      continue;
    }
    const util::CodePoint cp = util::code_point_at(text, at);
    if (cp.length == 0) {  // a byte that is not UTF-8: shown as the replacement character
      util::append_utf8(out, 0xFFFD);
      ++at;
      continue;
    }
    at += cp.length;
    switch (cp.code) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      default:
        if (is_printable(cp.code)) {
          util::append_utf8(out, cp.code);
        } else {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp.code));
        }
    }
  }
  out += '"';
  return out;
}

std::string char_text(char32_t code) {
  std::string out;
  util::append_utf8(out, code);
  return out;
}

}  // namespace

std::string plain_number_text(float value) { return plain_number_of(value); }
std::string plain_number_text(double value) { return plain_number_of(value); }

std::string format_osc_arg(const Arg& arg) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) return plain_number_text(v);
        else if constexpr (std::is_same_v<V, std::string>) return quoted(v);
        else if constexpr (std::is_same_v<V, Char>) return char_text(v.code);
        else if constexpr (std::is_same_v<V, bool>) return v ? "true" : "false";
        else if constexpr (std::is_same_v<V, Nil>) return "Nil";
        else if constexpr (std::is_same_v<V, Infinitum>) return "Inf";
        else if constexpr (std::is_same_v<V, Blob>) return fmt::format("Blob({} bytes)", v.bytes.size());
        else if constexpr (std::is_same_v<V, TimeTag>) return fmt::format("Time({}, {})", v.seconds, v.fraction);
        else if constexpr (std::is_same_v<V, Rgba>)
          return fmt::format("Color({}, {}, {}, {})", v.red, v.green, v.blue, v.alpha);
        else if constexpr (std::is_same_v<V, Midi>)
          return fmt::format("MIDI({}, {}, {}, {})", v.port, v.status, v.data1, v.data2);
        else {
          // Takes whatever type no branch above names and needs its `items`, so a new argument
          // type without that member fails to compile until it gets a branch of its own.
          std::string out = "Array(";
          for (std::size_t i = 0; i < v.items.size(); ++i) {
            if (i > 0) out += ", ";
            out += format_osc_arg(v.items[i]);
          }
          return out + ")";
        }
      },
      arg.value);
}

std::string format_osc_message(const Message& message) {
  // The address comes from the network too; it is shown as it is unless it
  // holds characters that are not printable UTF-8.
  std::string out = quoted(message.address);
  // Compares what lies between the added quotes with the raw address. Equal means nothing was
  // escaped or replaced, so the quotes can go; /a"b differs, because its quote was escaped, and
  // stays as "/a\"b".
  if (out.compare(1, out.size() - 2, message.address) == 0) out = message.address;
  for (std::size_t i = 0; i < message.args.size(); ++i) {
    out += i == 0 ? " " : ", ";
    out += format_osc_arg(message.args[i]);
  }
  return out;
}

std::string format_osc_message(const Message& message, std::string_view more) {
  std::string out = format_osc_message(message);
  // `more` continues the list or starts it: "/a 1" with more x gives /a 1, "x".
  out += message.args.empty() ? " " : ", ";
  out += quoted(more);
  return out;
}

}  // namespace osc
