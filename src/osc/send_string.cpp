/*
 * Parses a line of text into an OSC message. Typographic quotes are first made plain, then the
 * text is split at white space, with double quotes holding a token together. The first token
 * becomes the address and each later one an argument, tried as a 32-bit integer, then as a float,
 * and kept as a string when neither fits. Only a text without tokens is an error; a malformed
 * number simply becomes a string.
 */
#include "osc/send_string.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "util/utf8.hpp"

namespace osc {
namespace {

// Typographic quotes count as the plain ones.
std::string plain_quotes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const util::CodePoint cp = util::code_point_at(text, at);
    if (cp.length == 0) {
      // A byte that is not UTF-8 is copied unchanged, so this step never loses input.
      out += text[at++];
      continue;
    }
    if (cp.code >= 0x201C && cp.code <= 0x201F) {
      out += '"';
    } else if (cp.code >= 0x2018 && cp.code <= 0x201B) {
      // Single quotes are made plain too, but they do not group words: the tokenizer looks only
      // for double quotes.
      out += '\'';
    } else {
      out.append(text.substr(at, cp.length));
    }
    at += cp.length;
  }
  return out;
}

// Unicode White_Space.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Length of the white space at `at` (0 when there is none). A byte that is
// not UTF-8 counts as one non-white-space character.
std::size_t white_space_at(std::string_view text, std::size_t at) {
  const util::CodePoint cp = util::code_point_at(text, at);
  return cp.length != 0 && is_white_space(cp.code) ? cp.length : 0;
}

// Never 0, so a scan that advances by it gets past bytes that are not UTF-8.
std::size_t character_length_at(std::string_view text, std::size_t at) {
  const util::CodePoint cp = util::code_point_at(text, at);
  return cp.length == 0 ? 1 : cp.length;
}

// Leftmost-first matches of: a quote, anything but quotes, a quote; or else
// a run of non-white-space characters.
std::vector<std::string_view> tokens_of(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    if (const std::size_t space = white_space_at(text, at); space != 0) {
      at += space;
      continue;
    }
    if (text[at] == '"') {
      // Without a closing quote the opening one is an ordinary character and the text splits at
      // white space: "b c with only the first quote gives the tokens "b and c. A closed pair ends
      // its token even when no space follows.
      const std::size_t close = text.find('"', at + 1);
      if (close != std::string_view::npos) {
        tokens.push_back(text.substr(at, close + 1 - at));
        at = close + 1;
        continue;
      }
    }
    // The character here is not white space, so the run takes at least one and no empty token
    // arises.
    const std::size_t start = at;
    while (at < text.size() && white_space_at(text, at) == 0) at += character_length_at(text, at);
    tokens.push_back(text.substr(start, at - start));
  }
  return tokens;
}

// Strips every quote at either end, not just one pair. A token of two quotes becomes empty, which
// as an argument ends up as an empty string.
std::string_view strip_quotes(std::string_view token) {
  while (!token.empty() && token.front() == '"') token.remove_prefix(1);
  while (!token.empty() && token.back() == '"') token.remove_suffix(1);
  return token;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view without_sign(std::string_view token, bool& negative) {
  negative = !token.empty() && token.front() == '-';
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) token.remove_prefix(1);
  return token;
}

std::optional<std::int32_t> read_int(std::string_view token) {
  bool negative = false;
  const std::string_view digits = without_sign(token, negative);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (!is_digit(c)) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : digits) {
    magnitude = magnitude * 10 + (c - '0');
    // Checked after each digit, so a long row of digits stops here well before 64 bits overflow.
    // The limit is 2147483648 rather than one less because -2147483648 is a valid value; the
    // positive one is refused below.
    if (magnitude > std::int64_t{1} << 31) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// `lower` must already be lower case; only ASCII letters of `text` are folded.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Digits with an optional fraction and exponent ("5", "5.", ".5", "1e3").
bool is_decimal_number(std::string_view s) {
  std::size_t at = 0, digits = 0;
  while (at < s.size() && is_digit(s[at])) ++at, ++digits;
  if (at < s.size() && s[at] == '.') {
    ++at;
    while (at < s.size() && is_digit(s[at])) ++at, ++digits;
  }
  // Digits before and after the point count together, so "5." and ".5" pass while "." and "e5" do
  // not.
  if (digits == 0) return false;
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    ++at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    const std::size_t exponent_start = at;
    while (at < s.size() && is_digit(s[at])) ++at;
    if (at == exponent_start) return false;
  }
  return at == s.size();
}

std::optional<float> read_float(std::string_view token) {
  bool negative = false;
  const std::string_view body = without_sign(token, negative);
  const float sign = negative ? -1.0f : 1.0f;
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
    return sign * std::numeric_limits<float>::infinity();
  if (equals_ignoring_case(body, "nan")) return std::copysign(std::numeric_limits<float>::quiet_NaN(), sign);
  // The sign is already off, and from_chars would accept a second minus: without this check "--5"
  // would be read as 5 instead of staying a string.
  if (!is_decimal_number(body)) return std::nullopt;
  float value = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large for a float becomes infinity, too small becomes zero.
    double wide = 0;
    // from_chars leaves `value` unset and does not say which end of the range was passed, so a
    // double is tried: 1e39 fits one and exceeds the largest float, giving infinity, while 1e-50
    // narrows to zero.
    const auto wide_result = std::from_chars(body.data(), body.data() + body.size(), wide);
    if (wide_result.ec == std::errc{}) {
      value = std::abs(wide) > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                                   : static_cast<float>(wide);
    } else {
      // Outside a double's range as well, so the exponent's sign decides: 1e-400 gives 0 and 1e400
      // gives infinity.
      const std::size_t e = body.find_first_of("eE");
      value = e != std::string_view::npos && body.substr(e + 1).starts_with('-') ? 0.0f
                                                                               : std::numeric_limits<float>::infinity();
    }
  } else if (error != std::errc{} || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return sign * value;
}

Arg argument_of(std::string_view token) {
  // The integer must be tried first, since the float reader accepts whole numbers too. "5" is an
  // integer, "5.0" and "1e3" are floats, and "2147483648", too large for 32 bits, falls through to
  // a float.
  if (auto i = read_int(token)) return Arg(*i);
  if (auto f = read_float(token)) return Arg(*f);
  return Arg(std::string(token));
}

}  // namespace

util::Expected<Message, std::string> parse_osc_arguments(std::string_view text) {
  // The tokens are views into this string, so it has to outlive them; the message gets copies.
  const std::string plain = plain_quotes(text);
  const auto tokens = tokens_of(plain);
  if (tokens.empty()) return util::unexpected(std::string(kEmptyOscText));
  Message message{std::string(strip_quotes(tokens.front())), {}};
  // Quotes come off before the type is chosen, so a quoted 12 is still an integer. /cue 1 "LX 1"
  // 0.5 gives the address /cue, the integer 1, the string LX 1 and the float 0.5.
  for (std::size_t i = 1; i < tokens.size(); ++i) message.args.push_back(argument_of(strip_quotes(tokens[i])));
  return message;
}

}  // namespace osc
