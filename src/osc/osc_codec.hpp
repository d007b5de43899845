#pragma once
// The OSC 1.0 binary form. Decoding is strict: every length is checked
// against the bytes that are really there before anything is allocated for
// it, strings must end in NUL and be padded with NULs to 4 bytes, type tags
// must be known and arrays balanced, and a packet holds nothing after its
// last argument. Encoding refuses what decoding would refuse, so whatever
// we send we could also read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "osc/osc_packet.hpp"
#include "util/expected.hpp"

namespace osc {

// Bundles inside bundles and arrays inside arrays go at most this deep.
inline constexpr std::size_t kMaxNesting = 32;

enum class DecodeError {
  Empty,
  NotAligned,          // a size that is not a multiple of 4
  Truncated,           // a field runs past the end
  UnterminatedString,  // no NUL before the end
  BadPadding,          // padding bytes that are not NUL
  BadAddress,          // a message address that does not start with "/"
  BadTypeTags,         // no "," where the type tags should start
  UnknownTypeTag,
  UnbalancedArray,
  TooDeep,             // nesting beyond kMaxNesting
  BadLength,           // a negative blob size or an empty bundle element
  BadChar,             // a 'c' argument that is no Unicode scalar value
  TrailingBytes,       // bytes after the last argument of a message
};
std::string_view text(DecodeError error);

enum class EncodeError {
  NulInString,  // an address or string with a NUL inside cannot be written
  TooLarge,     // a blob or bundle element beyond the 32-bit size field
  TooDeep,
  BadChar,      // a character that is no Unicode scalar value
};
std::string_view text(EncodeError error);

util::Expected<Packet, DecodeError> decode_packet(std::span<const std::uint8_t> bytes);

util::Expected<Bytes, EncodeError> encode_packet(const Packet& packet);
util::Expected<Bytes, EncodeError> encode_message(const Message& message);

}  // namespace osc
