/*
 * Converts UUIDs between text and 16 bytes. Parsing picks the accepted form by length alone,
 * strips braces or the URN prefix, and leaves groups and digits to one helper. The helper gets the
 * offset of the stripped part, so that error positions refer to the text the caller passed in.
 * Output is always the lower-case hyphenated form.
 */
#include "file_struct/uuid.hpp"

#include <cstdlib>

namespace file_struct {
namespace {

// Gives 0 to 15 for a hex digit of either case and -1 for any other character.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the input is lowered, so "URN:UUID:" matches as well; the prefix here must stay lower case.
bool starts_with_urn(std::string_view text) {
  constexpr std::string_view prefix = "urn:uuid:";
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Takes a zero-based index and reports it counted from 1.
std::string invalid_character(char c, size_t at) {
  return "invalid character: found `" + std::string(1, c) + "` at " + std::to_string(at + 1);
}

// The 32 digits, hyphens removed; `offset` is where `text` starts in the
// whole input, for the error text.
util::Expected<Uuid, std::string> parse_digits(std::string_view text, size_t offset, bool hyphenated) {
  Uuid uuid;
  if (hyphenated) {
    constexpr size_t group_lengths[] = {8, 4, 4, 4, 12};
    size_t groups = 1;
    // Each hyphen adds one group to the first, so four hyphens make five groups.
    for (const char c : text) groups += c == '-';
    if (groups != 5) return util::unexpected("invalid group count: expected 5, found " + std::to_string(groups));
    size_t start = 0;
    for (size_t group = 0; group < 5; ++group) {
      size_t end = text.find('-', start);
      if (end == std::string_view::npos) end = text.size();
      // Checked before any digit is stored: together with the group count it leaves exactly 32
      // characters besides the hyphens, which keeps the byte index below 16. Groups are numbered
      // from 0 in the message.
      if (end - start != group_lengths[group]) {
        return util::unexpected("invalid group length in group " + std::to_string(group) + ": expected " +
                                std::to_string(group_lengths[group]) + ", found " + std::to_string(end - start));
      }
      start = end + 1;
    }
  }
  size_t digit = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (hyphenated && text[i] == '-') continue;
    const int value = hex_value(text[i]);
    if (value < 0) return util::unexpected(invalid_character(text[i], offset + i));
    // The first digit of a pair fills the high half of the byte and the second the low half: "a7"
    // gives 160, then 160 | 7 = 167.
    uuid.bytes[digit / 2] = static_cast<uint8_t>(uuid.bytes[digit / 2] | (digit % 2 == 0 ? value << 4 : value));
    ++digit;
  }
  return uuid;
}

}  // namespace

std::string Uuid::to_string() const {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < 16; ++i) {
    // Hyphens before these bytes give the 8-4-4-4-12 grouping, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

util::Expected<Uuid, std::string> Uuid::parse(std::string_view text) {
  switch (text.size()) {
    case 32: return parse_digits(text, 0, false);
    case 36: return parse_digits(text, 0, true);
    case 38:
      if (text.front() != '{') return util::unexpected(invalid_character(text.front(), 0));
      if (text.back() != '}') return util::unexpected(invalid_character(text.back(), 37));
      return parse_digits(text.substr(1, 36), 1, true);
    case 45:
      if (!starts_with_urn(text)) return util::unexpected(invalid_character(text.front(), 0));
      // The prefix takes 9 of the 45 characters. A bad first digit after it is reported at 10.
      return parse_digits(text.substr(9), 9, true);
    default: break;
  }
  // A text of another length: say what is wrong with its shape if it has
  // hyphens, otherwise its length.
  if (text.find('-') != std::string_view::npos) {
    // Five groups of the right lengths would make 36 characters, a case handled above, so this
    // call yields a group error here.
    auto grouped = parse_digits(text, 0, true);
    if (!grouped) return grouped;
  }
  return util::unexpected("invalid length: found " + std::to_string(text.size()));
}

// Meant for texts known to be valid: a malformed one ends the program instead of returning an
// error.
Uuid Uuid::from_literal(std::string_view text) {
  auto parsed = parse(text);
  if (!parsed) std::abort();
  return *parsed;
}

}  // namespace file_struct
