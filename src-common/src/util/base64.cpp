/*
 * Turns bytes into base64 text and back, with both directions derived from one alphabet string.
 * Decoding runs over the whole quanta without a branch per symbol, gathering faults in one
 * accumulator; only after a failure is the text scanned again to name the first bad symbol. The
 * last quantum is decoded apart, since it may hold padding and yields one to three bytes. No state
 * is kept between calls.
 */
#include "util/base64.hpp"

#include <array>
#include <cstring>

namespace util {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Valid symbols decode to 0 to 63 and leave the top two bits clear. This value sets both, which is
// what the 0xC0 test in base64_decode_quanta relies on.
constexpr uint32_t kInvalid = 0xFFu;

constexpr std::array<uint8_t, 256> make_decode_table() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  // Stops at 64 so that the string's terminating zero is not entered and byte 0 stays invalid.
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kDecode = make_decode_table();

std::string describe_symbol(uint8_t byte, size_t offset, const char* what) {
  return std::string(what) + " " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".";
}

// Finds the first symbol that is not in the alphabet, for the error text.
std::string invalid_symbol_error(std::string_view text, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (kDecode[byte] == kInvalid) {
      // An "=" ahead of the end is reported as misplaced padding, not as a foreign symbol.
      if (byte == '=') return "Invalid padding";
      return describe_symbol(byte, i, "Invalid symbol");
    }
  }
  return "Invalid input";
}

}  // namespace

// Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 symbols, and 0 bytes give
// 0.
size_t base64_encoded_size(size_t byte_count) { return (byte_count + 2) / 3 * 4; }

void base64_append(std::string& out, std::span<const uint8_t> bytes) {
  const size_t start = out.size();
  // May reallocate, so `bytes` must not point into `out`.
  out.resize(start + base64_encoded_size(bytes.size()));
  char* dst = out.data() + start;
  const uint8_t* src = bytes.data();
  size_t n = bytes.size();
  while (n >= 3) {
    const uint32_t triple = (uint32_t{src[0]} << 16) | (uint32_t{src[1]} << 8) | src[2];
    dst[0] = kAlphabet[(triple >> 18) & 63];
    dst[1] = kAlphabet[(triple >> 12) & 63];
    dst[2] = kAlphabet[(triple >> 6) & 63];
    dst[3] = kAlphabet[triple & 63];
    src += 3;
    dst += 4;
    n -= 3;
  }
  // One leftover byte gives two symbols and "==", two give three symbols and "=". The single byte
  // 0x4D becomes 19 and 16, hence "TQ==".
  if (n > 0) {
    const uint32_t triple = (uint32_t{src[0]} << 16) | (n == 2 ? uint32_t{src[1]} << 8 : 0u);
    dst[0] = kAlphabet[(triple >> 18) & 63];
    dst[1] = kAlphabet[(triple >> 12) & 63];
    dst[2] = n == 2 ? kAlphabet[(triple >> 6) & 63] : '=';
    dst[3] = '=';
  }
}

std::string base64_encode(std::span<const uint8_t> bytes) {
  std::string out;
  base64_append(out, bytes);
  return out;
}

bool base64_decode_quanta(std::string_view quads, uint8_t* out) {
  const auto* src = reinterpret_cast<const uint8_t*>(quads.data());
  // Any invalid symbol sets a high bit in `bad`.
  uint32_t bad = 0;
  for (size_t q = 0; q < quads.size() / 4; ++q, src += 4, out += 3) {
    const uint32_t a = kDecode[src[0]], b = kDecode[src[1]], c = kDecode[src[2]], d = kDecode[src[3]];
    // A bad symbol does not stop the loop, so `out` is filled even on failure and the caller must
    // then discard it.
    bad |= a | b | c | d;
    const uint32_t triple = (a << 18) | (b << 12) | (c << 6) | d;
    out[0] = static_cast<uint8_t>(triple >> 16);
    out[1] = static_cast<uint8_t>(triple >> 8);
    out[2] = static_cast<uint8_t>(triple);
  }
  return (bad & 0xC0u) == 0;
}

Expected<std::vector<uint8_t>, std::string> base64_decode(std::string_view text) {
  const size_t length = text.size();
  if (length % 4 == 1) return unexpected(std::string("Invalid input length"));
  if (length % 4 != 0) return unexpected(std::string("Invalid padding"));
  // Must precede the lines below, which index from the end and subtract one from the number of
  // quanta.
  if (length == 0) return std::vector<uint8_t>{};

  const size_t padding = text[length - 1] != '=' ? 0 : (text[length - 2] == '=' ? 2 : 1);
  const size_t full_quads = length / 4 - 1;
  std::vector<uint8_t> out;
  // Eight characters ending in one "=" give 1 * 3 + 3 - 1 = 5 bytes.
  out.resize(full_quads * 3 + 3 - padding);
  uint8_t* dst = out.data();

  // Every quantum but the last.
  if (!base64_decode_quanta(text.substr(0, full_quads * 4), dst)) {
    return unexpected(invalid_symbol_error(text, 0, full_quads * 4));
  }
  dst += full_quads * 3;

  // The last quantum: its padding, and zero bits behind the last symbol.
  const size_t last = length - 4;
  const size_t symbols = 4 - padding;
  uint32_t triple = 0;
  for (size_t i = 0; i < 4; ++i) {
    const auto byte = static_cast<uint8_t>(text[last + i]);
    if (i >= symbols) {
      if (byte != '=') return unexpected(std::string("Invalid padding"));
      continue;
    }
    const uint32_t value = kDecode[byte];
    if (value == kInvalid) return unexpected(invalid_symbol_error(text, last + i, last + i + 1));
    triple |= value << (18 - 6 * i);
  }
  // Covers the bits below the last whole byte. "TR==" gives 0x4D1000, and 0x1000 is left under the
  // mask, so it is refused with offset 1; otherwise it would decode to the same byte as "TQ==".
  const uint32_t unused_mask = padding == 2 ? 0xFFFFu : (padding == 1 ? 0xFFu : 0u);
  if (triple & unused_mask) {
    const size_t offset = last + symbols - 1;
    return unexpected(describe_symbol(static_cast<uint8_t>(text[offset]), offset, "Invalid last symbol"));
  }
  dst[0] = static_cast<uint8_t>(triple >> 16);
  if (padding < 2) dst[1] = static_cast<uint8_t>(triple >> 8);
  if (padding < 1) dst[2] = static_cast<uint8_t>(triple);
  return out;
}

}  // namespace util
