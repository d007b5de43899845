/*
 * Maps wire names back to events and checks whether a text may serve as an event name. The check
 * decodes the name one code point at a time, then tests ASCII against a short list and the rest
 * against excluded ranges. Malformed UTF-8 makes the whole name invalid, so no byte goes
 * unchecked.
 */
#include "menu_bar_and_events/app_event.hpp"

namespace events {
namespace {

// Strict UTF-8 decoding of one code point; false on a malformed sequence.
bool next_code_point(std::string_view text, size_t& at, char32_t& out) {
  // The caller must pass a position inside the text. On failure neither the position nor the
  // output changes.
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return false;
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (next & 0x3F);
  }
  // The smallest code point for each length, which refuses overlong forms: C0 AF decodes to 0x2F,
  // below the 0x80 that two bytes require. Surrogates and values past U+10FFFF are refused as
  // well.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  at += length;
  out = cp;
  return true;
}

bool is_ascii_name_char(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
         c == ':' || c == '_';
}

// Letters and digits outside ASCII. Without a Unicode database at hand this
// excludes the blocks that hold no letters or digits at all: controls,
// Latin-1 punctuation, general punctuation, symbols and arrows, private use,
// variation selectors, specials and emoji.
bool is_non_ascii_letter_or_digit(char32_t c) {
  if (c < 0xC0) {
    return c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 || c == 0xBA || (c >= 0xBC && c <= 0xBE);
  }
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x206F) return false;
  // In this range just the listed code points pass: U+2102 does, the euro sign U+20AC does not.
  if (c >= 0x20A0 && c <= 0x214F) return c == 0x2102 || c == 0x2107 || (c >= 0x210A && c <= 0x2113) || c == 0x2115 ||
                                           (c >= 0x2119 && c <= 0x211D) || c == 0x2124 || c == 0x2126 ||
                                           c == 0x2128 || (c >= 0x212A && c <= 0x212D) || (c >= 0x212F && c <= 0x2139) ||
                                           (c >= 0x213C && c <= 0x213F) || (c >= 0x2145 && c <= 0x2149) || c == 0x214E;
  if (c >= 0x2190 && c <= 0x245F) return false;
  if (c >= 0x2500 && c <= 0x2775) return false;
  if (c >= 0x2794 && c <= 0x2BFF) return false;
  if (c >= 0x2E00 && c <= 0x2E7F) return false;
  if (c >= 0x3000 && c <= 0x3004) return false;
  if (c >= 0x3008 && c <= 0x3020) return false;
  if (c >= 0xE000 && c <= 0xF8FF) return false;
  if (c >= 0xFE00 && c <= 0xFE6F) return false;
  if (c >= 0xFF00 && c <= 0xFF0F) return false;
  if (c >= 0xFFF0 && c <= 0xFFFF) return false;
  if (c >= 0x1F000 && c <= 0x1FAFF) return false;
  if (c >= 0xE0000) return false;
  return true;
}

}  // namespace

std::optional<AppEvent> app_event_from_name(std::string_view name) {
  // The index is the enum value, since both come from the same list. The match is exact, including
  // case.
  for (size_t i = 0; i < kAppEventNames.size(); ++i)
    if (kAppEventNames[i] == name) return static_cast<AppEvent>(i);
  return std::nullopt;
}

std::string crdt_update_event(int32_t document_number) {
  return "crdt_update_" + std::to_string(document_number);
}

bool is_valid_event_name(std::string_view name) {
  // Without this an empty name would skip the loop and count as valid.
  if (name.empty()) return false;
  for (size_t at = 0; at < name.size();) {
    char32_t c = 0;
    if (!next_code_point(name, at, c)) return false;
    if (c < 0x80 ? !is_ascii_name_char(c) : !is_non_ascii_letter_or_digit(c)) return false;
  }
  return true;
}

}  // namespace events
