/*
 * Turns a page's message into one log record. The text is cut first, then escaped, then prefixed
 * and written at the level its name maps to. Cutting before escaping means the limit never splits
 * an escape, but the finished record can be longer than the limit.
 */
#include "logging/log_frontend.hpp"

#include <fmt/format.h>

#include "logging/log.hpp"

namespace logging {
namespace {

bool is_continuation_byte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void append_escape(std::string& out, unsigned code_point) {
  switch (code_point) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      out += fmt::format("\\u{:04x}", code_point);
  }
}

}  // namespace

spdlog::level::level_enum frontend_level(std::string_view level) {
  if (level == "error") return spdlog::level::err;
  if (level == "warn") return spdlog::level::warn;
  if (level == "debug") return spdlog::level::debug;
  return spdlog::level::info;
}

std::string truncate_forwarded_message(std::string_view message) {
  if (message.size() <= kForwardedMessageLimit) return std::string(message);
  // The message is longer than the limit here, so the byte at the cut exists. A three-byte
  // character starting at byte 8,191 moves the cut from 8,192 back to 8,191.
  std::size_t cut = kForwardedMessageLimit;
  // Back up to the first byte of the character the limit falls into.
  while (cut > 0 && is_continuation_byte(static_cast<unsigned char>(message[cut]))) --cut;
  std::string out(message.substr(0, cut));
  out += kTruncationMark;
  return out;
}

std::string escape_control_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The backslash is escaped too, so a typed backslash and "n" stay distinct from a real line
    // break.
    if (byte < 0x20 || byte == 0x7F || byte == '\\') {
      append_escape(out, byte);
      continue;
    }
    // C1 controls (U+0080 to U+009F) and the Unicode line and paragraph separators.
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        // After the lead byte C2 the second byte equals the code point: C2 85 is U+0085.
        append_escape(out, next);
        ++i;
        continue;
      }
    }
    if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
      const auto last = static_cast<unsigned char>(text[i + 2]);
      if (last == 0xA8 || last == 0xA9) {
        // E2 80 A8 gives 0x2000 + 0xA8 - 0x80 = 0x2028.
        append_escape(out, 0x2000u + last - 0x80u);
        i += 2;
        continue;
      }
    }
    out.push_back(static_cast<char>(byte));
  }
  return out;
}

std::string frontend_record_text(std::string_view message) {
  return "frontend: " + escape_control_characters(truncate_forwarded_message(message));
}

void log_frontend(std::string_view level, std::string_view message) {
  static const Target target(kFrontendTarget);
  target.log(frontend_level(level), frontend_record_text(message));
}

}  // namespace logging
