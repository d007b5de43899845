/*
 * Turns OSC packets into bytes and back. Decoding runs a bounds-checked Cursor over the datagram:
 * read_packet tells bundles from messages and calls itself for each bundle element, and
 * read_message reads the address, then the type tags, then the arguments those tags name. Encoding
 * mirrors this with a Writer that appends to one buffer, collecting the tags before the values.
 * Both directions work in units of 4 bytes, share one nesting limit, and return the first error
 * found instead of a partial result.
 */
#include "osc/osc_codec.hpp"

#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace osc {

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new error without a text. The return after it covers values outside the enumeration.
std::string_view text(DecodeError error) {
  switch (error) {
    case DecodeError::Empty: return "empty packet";
    case DecodeError::NotAligned: return "size is not a multiple of 4";
    case DecodeError::Truncated: return "a field runs past the end of the packet";
    case DecodeError::UnterminatedString: return "string without a terminating NUL";
    case DecodeError::BadPadding: return "padding bytes that are not NUL";
    case DecodeError::BadAddress: return "address does not start with \"/\"";
    case DecodeError::BadTypeTags: return "type tags do not start with \",\"";
    case DecodeError::UnknownTypeTag: return "unknown type tag";
    case DecodeError::UnbalancedArray: return "unbalanced array brackets";
    case DecodeError::TooDeep: return "bundles or arrays nested too deeply";
    case DecodeError::BadLength: return "negative or empty length";
    case DecodeError::BadChar: return "character argument is not a Unicode scalar value";
    case DecodeError::TrailingBytes: return "bytes after the last argument";
  }
  return "malformed packet";
}

std::string_view text(EncodeError error) {
  switch (error) {
    case EncodeError::NulInString: return "an address or string argument holds a NUL character";
    case EncodeError::TooLarge: return "a blob or bundle element is larger than a packet can carry";
    case EncodeError::TooDeep: return "bundles or arrays nested too deeply";
    case EncodeError::BadChar: return "a character argument is not a Unicode scalar value";
  }
  return "cannot encode";
}

namespace {

// The length is given because a string_view made from the literal alone would stop before the NUL,
// which is part of the 8-byte tag.
constexpr std::string_view kBundleTag{"#bundle\0", 8};

// Rounds up to the next multiple of 4: 5 gives 8, and 8 stays 8.
constexpr std::size_t padded(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

template <class T>
using Decoded = util::Expected<T, DecodeError>;

// A read position inside one region of the packet; never reads past `end`.
class Cursor {
 public:
  // The cursor only views the region, and take returns views into it too. string and padded_bytes
  // copy, so what they return does not depend on the datagram's buffer.
  explicit Cursor(std::span<const std::uint8_t> region) : bytes_(region) {}

  std::size_t remaining() const { return bytes_.size() - at_; }
  bool at_end() const { return at_ == bytes_.size(); }
  // Needs at least one byte left: callers test at_end first.
  std::uint8_t peek() const { return bytes_[at_]; }

  Decoded<std::span<const std::uint8_t>> take(std::size_t n) {
    // Compared with what remains rather than by adding n to the position, so a huge n cannot wrap
    // around. On failure the position does not move.
    if (n > remaining()) return util::unexpected(DecodeError::Truncated);
    auto out = bytes_.subspan(at_, n);
    at_ += n;
    return out;
  }

  // Puts the number together byte by byte, so the host's own byte order does not matter: 00 00 01
  // 02 gives 258. U is an unsigned type here; callers convert to signed or floating point
  // afterwards.
  template <class U>
  Decoded<U> big_endian() {
    auto raw = take(sizeof(U));
    if (!raw) return util::unexpected(raw.error());
    U value = 0;
    for (std::uint8_t b : *raw) value = static_cast<U>((value << 8) | b);
    return value;
  }

  // A NUL-terminated string padded with NULs to a multiple of 4.
  Decoded<std::string> string() {
    const auto rest = bytes_.subspan(at_);
    const void* nul = std::memchr(rest.data(), 0, rest.size());
    if (nul == nullptr) return util::unexpected(DecodeError::UnterminatedString);
    const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - rest.data());
    // The terminator counts towards the padded size: "/ab" takes 4 bytes, but "/abc" takes 8, its
    // NUL and three more.
    const std::size_t total = padded(length + 1);
    auto field = take(total);
    if (!field) return util::unexpected(field.error());
    for (std::size_t i = length; i < total; ++i)
      if ((*field)[i] != 0) return util::unexpected(DecodeError::BadPadding);
    return std::string(reinterpret_cast<const char*>(field->data()), length);
  }

  // Bytes whose size came from the packet: checked against what is there
  // before anything is copied.
  Decoded<Bytes> padded_bytes(std::size_t n) {
    // This looks at the unrounded size, and take then checks the rounded one, so padding that is
    // cut off also counts as Truncated. A size of 5 takes 8 bytes, and the last three must be NUL.
    if (n > remaining()) return util::unexpected(DecodeError::Truncated);
    auto field = take(padded(n));
    if (!field) return util::unexpected(field.error());
    for (std::size_t i = n; i < field->size(); ++i)
      if ((*field)[i] != 0) return util::unexpected(DecodeError::BadPadding);
    return Bytes(field->begin(), field->begin() + static_cast<std::ptrdiff_t>(n));
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Excludes the surrogates D800 to DFFF, which are not characters by themselves. The decoder and
// the encoder both use this test, so they accept the same characters.
bool is_scalar_value(std::uint32_t code) { return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

// Reads one argument from the position the previous one left, so the order of calls must follow
// the order of the tags.
Decoded<Arg> read_scalar_arg(char tag, Cursor& in) {
  switch (tag) {
    case 'i': {
      auto v = in.big_endian<std::uint32_t>();
      if (!v) return util::unexpected(v.error());
      // The conversion keeps the bit pattern as two's complement: FF FF FF FE becomes -2.
      return Arg(static_cast<std::int32_t>(*v));
    }
    case 'h': {
      auto v = in.big_endian<std::uint64_t>();
      if (!v) return util::unexpected(v.error());
      return Arg(static_cast<std::int64_t>(*v));
    }
    case 'f': {
      auto v = in.big_endian<std::uint32_t>();
      if (!v) return util::unexpected(v.error());
      // Reinterprets the bits rather than converting the number: 3F 80 00 00 becomes 1.0.
      return Arg(std::bit_cast<float>(*v));
    }
    case 'd': {
      auto v = in.big_endian<std::uint64_t>();
      if (!v) return util::unexpected(v.error());
      return Arg(std::bit_cast<double>(*v));
    }
    case 's': {
      auto v = in.string();
      if (!v) return util::unexpected(v.error());
      return Arg(std::move(*v));
    }
    case 'b': {
      auto size = in.big_endian<std::uint32_t>();
      if (!size) return util::unexpected(size.error());
      // The size is a signed 32-bit number on the wire, so one with the top bit set is negative.
      // Zero is allowed and gives an empty blob.
      if (*size > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return util::unexpected(DecodeError::BadLength);
      auto bytes = in.padded_bytes(*size);
      if (!bytes) return util::unexpected(bytes.error());
      return Arg(Blob{std::move(*bytes)});
    }
    case 't': {
      auto seconds = in.big_endian<std::uint32_t>();
      if (!seconds) return util::unexpected(seconds.error());
      auto fraction = in.big_endian<std::uint32_t>();
      if (!fraction) return util::unexpected(fraction.error());
      return Arg(TimeTag{*seconds, *fraction});
    }
    case 'c': {
      auto v = in.big_endian<std::uint32_t>();
      if (!v) return util::unexpected(v.error());
      if (!is_scalar_value(*v)) return util::unexpected(DecodeError::BadChar);
      return Arg(Char{static_cast<char32_t>(*v)});
    }
    case 'r':
    case 'm': {
      // Four separate bytes, kept in wire order and not read as one number.
      auto raw = in.take(4);
      if (!raw) return util::unexpected(raw.error());
      const auto& b = *raw;
      if (tag == 'r') return Arg(Rgba{b[0], b[1], b[2], b[3]});
      return Arg(Midi{b[0], b[1], b[2], b[3]});
    }
    // These four carry their whole value in the tag and take no bytes from the argument data.
    case 'T': return Arg(true);
    case 'F': return Arg(false);
    case 'N': return Arg(Nil{});
    case 'I': return Arg(Infinitum{});
    // The size of an unknown argument cannot be told, so nothing after it could be located; the
    // whole message fails.
    default: return util::unexpected(DecodeError::UnknownTypeTag);
  }
}

// The arguments named by `tags` (after the ","); arrays are built on a
// stack of open groups so that hostile nesting costs no recursion.
Decoded<std::vector<Arg>> read_args(std::string_view tags, Cursor& in) {
  // The first group is the message's own argument list and the last is the innermost open array.
  // For the tags "i[ff]" the result is an integer followed by an array of two floats.
  std::vector<std::vector<Arg>> open(1);
  for (char tag : tags) {
    if (tag == '[') {
      // The message's own list counts in open.size(), so exactly kMaxNesting arrays may be open at
      // once, the same limit as in append_tags.
      if (open.size() > kMaxNesting) return util::unexpected(DecodeError::TooDeep);
      open.emplace_back();
      continue;
    }
    if (tag == ']') {
      // Only the message's own list is left, so this bracket closes nothing.
      if (open.size() == 1) return util::unexpected(DecodeError::UnbalancedArray);
      // The group is moved out before pop_back destroys its place; only then is back() the
      // enclosing list that receives it.
      Array group{std::move(open.back())};
      open.pop_back();
      open.back().emplace_back(std::move(group));
      continue;
    }
    auto arg = read_scalar_arg(tag, in);
    if (!arg) return util::unexpected(arg.error());
    open.back().push_back(std::move(*arg));
  }
  // More than one group left means a "[" was never closed.
  if (open.size() != 1) return util::unexpected(DecodeError::UnbalancedArray);
  return std::move(open.front());
}

Decoded<Message> read_message(std::span<const std::uint8_t> region) {
  Cursor in(region);
  auto address = in.string();
  if (!address) return util::unexpected(address.error());
  if (address->empty() || address->front() != '/') return util::unexpected(DecodeError::BadAddress);
  Message message{std::move(*address), {}};
  // Old senders may leave out the type tags of a message without arguments.
  if (in.at_end()) return message;
  // Reading the byte is allowed because the end was ruled out just above.
  if (in.peek() != ',') return util::unexpected(DecodeError::BadTypeTags);
  auto tags = in.string();
  if (!tags) return util::unexpected(tags.error());
  // The comma seen by peek makes the tag string at least one character long, so substr(1) is valid
  // even when no tags follow it.
  auto args = read_args(std::string_view(*tags).substr(1), in);
  if (!args) return util::unexpected(args.error());
  // The tags must account for the whole region; leftover bytes mean that tags and data disagree.
  if (!in.at_end()) return util::unexpected(DecodeError::TrailingBytes);
  message.args = std::move(*args);
  return message;
}

bool is_bundle(std::span<const std::uint8_t> region) {
  // The size is tested first so that memcmp does not read past a short region.
  return region.size() >= kBundleTag.size() && std::memcmp(region.data(), kBundleTag.data(), kBundleTag.size()) == 0;
}

Decoded<Packet> read_packet(std::span<const std::uint8_t> region, std::size_t depth) {
  if (region.empty()) return util::unexpected(DecodeError::Empty);
  // This holds for bundle elements too, since each comes back through here. Every field is read in
  // multiples of 4, so the cursor stays aligned with the region.
  if (region.size() % 4 != 0) return util::unexpected(DecodeError::NotAligned);
  if (!is_bundle(region)) {
    auto message = read_message(region);
    if (!message) return util::unexpected(message.error());
    return Packet(std::move(*message));
  }
  // Bounds the recursion: with the outermost bundle at depth 0, kMaxNesting bundles may lie inside
  // one another. A message inside the innermost one is still accepted, because messages return
  // before this test.
  if (depth >= kMaxNesting) return util::unexpected(DecodeError::TooDeep);
  // is_bundle has already found the whole tag here, so the result of skipping it needs no check.
  Cursor in(region);
  (void)in.take(kBundleTag.size());
  auto seconds = in.big_endian<std::uint32_t>();
  if (!seconds) return util::unexpected(seconds.error());
  auto fraction = in.big_endian<std::uint32_t>();
  if (!fraction) return util::unexpected(fraction.error());
  Bundle bundle{TimeTag{*seconds, *fraction}, {}};
  // A bundle that ends after its time tag is valid and has no elements.
  while (!in.at_end()) {
    auto size = in.big_endian<std::uint32_t>();
    if (!size) return util::unexpected(size.error());
    if (*size == 0) return util::unexpected(DecodeError::BadLength);
    // The element gets a region of its own, so its fields cannot run into the next element.
    auto element_bytes = in.take(*size);
    if (!element_bytes) return util::unexpected(element_bytes.error());
    auto element = read_packet(*element_bytes, depth + 1);
    if (!element) return util::unexpected(element.error());
    bundle.elements.push_back(std::move(*element));
  }
  return Packet(std::move(bundle));
}

// ---- encoding ----

template <class T>
using Encoded = util::Expected<T, EncodeError>;
using Done = util::Expected<std::monostate, EncodeError>;

// Collects the encoded bytes. Each finished field leaves the buffer at a multiple of 4, which lets
// pad round the size of the whole buffer, even for an element deep inside a bundle.
class Writer {
 public:
  Bytes bytes;

  template <class U>
  void big_endian(U value) {
    // Highest byte first: a 32-bit value is shifted by 24, 16, 8 and 0.
    for (int shift = static_cast<int>(sizeof(U) * 8) - 8; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }

  void pad() { bytes.resize(padded(bytes.size()), 0); }

  Done string(std::string_view s) {
    // A reader takes the first NUL as the end, so a NUL inside the text would cut it short and
    // misplace what follows.
    if (s.find('\0') != std::string_view::npos) return util::unexpected(EncodeError::NulInString);
    bytes.insert(bytes.end(), s.begin(), s.end());
    // Added before padding, so a text whose length is already a multiple of 4 still gets its
    // terminator, with three more NULs after it. An empty text becomes four NULs.
    bytes.push_back(0);
    pad();
    return std::monostate{};
  }
};

// Type tags of `args`, with brackets around arrays.
Done append_tags(std::string& tags, const std::vector<Arg>& args, std::size_t depth) {
  // The message's own list is depth 0 and each array adds one, so kMaxNesting nested arrays pass.
  if (depth > kMaxNesting) return util::unexpected(EncodeError::TooDeep);
  for (const auto& arg : args) {
    const char tag = std::visit(
        [](const auto& v) -> char {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::int32_t>) return 'i';
          else if constexpr (std::is_same_v<V, std::int64_t>) return 'h';
          else if constexpr (std::is_same_v<V, float>) return 'f';
          else if constexpr (std::is_same_v<V, double>) return 'd';
          else if constexpr (std::is_same_v<V, std::string>) return 's';
          else if constexpr (std::is_same_v<V, Blob>) return 'b';
          else if constexpr (std::is_same_v<V, TimeTag>) return 't';
          else if constexpr (std::is_same_v<V, Char>) return 'c';
          else if constexpr (std::is_same_v<V, Rgba>) return 'r';
          else if constexpr (std::is_same_v<V, Midi>) return 'm';
          else if constexpr (std::is_same_v<V, bool>) return v ? 'T' : 'F';
          else if constexpr (std::is_same_v<V, Nil>) return 'N';
          else if constexpr (std::is_same_v<V, Infinitum>) return 'I';
          else return '[';
        },
        arg.value);
    tags.push_back(tag);
    // The array's tags go between its brackets: an array of two integers gives "[ii]".
    if (tag == '[') {
      auto inner = append_tags(tags, std::get<Array>(arg.value).items, depth + 1);
      if (!inner) return inner;
      tags.push_back(']');
    }
  }
  return std::monostate{};
}

// Writes the argument data in the order append_tags wrote the tags. It has no depth check of its
// own and relies on append_tags having refused deeper arrays first.
Done append_values(Writer& out, const std::vector<Arg>& args) {
  for (const auto& arg : args) {
    Done done = std::visit(
        [&out](const auto& v) -> Done {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::int32_t>) out.big_endian(static_cast<std::uint32_t>(v));
          else if constexpr (std::is_same_v<V, std::int64_t>) out.big_endian(static_cast<std::uint64_t>(v));
          else if constexpr (std::is_same_v<V, float>) out.big_endian(std::bit_cast<std::uint32_t>(v));
          else if constexpr (std::is_same_v<V, double>) out.big_endian(std::bit_cast<std::uint64_t>(v));
          else if constexpr (std::is_same_v<V, std::string>) return out.string(v);
          else if constexpr (std::is_same_v<V, Blob>) {
            // Larger sizes would read back as negative, which the decoder refuses.
            if (v.bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
              return util::unexpected(EncodeError::TooLarge);
            out.big_endian(static_cast<std::uint32_t>(v.bytes.size()));
            out.bytes.insert(out.bytes.end(), v.bytes.begin(), v.bytes.end());
            out.pad();
          } else if constexpr (std::is_same_v<V, TimeTag>) {
            out.big_endian(v.seconds);
            out.big_endian(v.fraction);
          } else if constexpr (std::is_same_v<V, Char>) {
            if (!is_scalar_value(static_cast<std::uint32_t>(v.code))) return util::unexpected(EncodeError::BadChar);
            out.big_endian(static_cast<std::uint32_t>(v.code));
          } else if constexpr (std::is_same_v<V, Rgba>) {
            out.bytes.insert(out.bytes.end(), {v.red, v.green, v.blue, v.alpha});
          } else if constexpr (std::is_same_v<V, Midi>) {
            out.bytes.insert(out.bytes.end(), {v.port, v.status, v.data1, v.data2});
          } else if constexpr (std::is_same_v<V, Array>) {
            // The items follow directly, with no bytes for the array itself; only the brackets in
            // the tags show where it begins and ends.
            return append_values(out, v.items);
          }
          return std::monostate{};
        },
        arg.value);
    if (!done) return done;
  }
  return std::monostate{};
}

Done write_message(Writer& out, const Message& message) {
  std::string tags = ",";
  // Must run before append_values, whose recursion depends on this depth check. The tags also come
  // before the data in the packet.
  if (auto t = append_tags(tags, message.args, 0); !t) return t;
  if (auto a = out.string(message.address); !a) return a;
  if (auto t = out.string(tags); !t) return t;
  return append_values(out, message.args);
}

Done write_packet(Writer& out, const Packet& packet, std::size_t depth) {
  if (const auto* message = std::get_if<Message>(&packet.content)) return write_message(out, *message);
  if (depth >= kMaxNesting) return util::unexpected(EncodeError::TooDeep);
  const auto& bundle = std::get<Bundle>(packet.content);
  out.bytes.insert(out.bytes.end(), kBundleTag.begin(), kBundleTag.end());
  out.big_endian(bundle.time.seconds);
  out.big_endian(bundle.time.fraction);
  for (const auto& element : bundle.elements) {
    // An index is kept rather than a pointer, because the buffer may move in memory as the element
    // is appended.
    const std::size_t size_at = out.bytes.size();
    out.big_endian(std::uint32_t{0});  // filled in once the element is written
    if (auto done = write_packet(out, element, depth + 1); !done) return done;
    // The size leaves out its own 4 bytes. A first element "/a" without arguments has its size
    // field at 16 and ends at 28, so 28 - 16 - 4 gives 8.
    const std::size_t size = out.bytes.size() - size_at - 4;
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      return util::unexpected(EncodeError::TooLarge);
    // Overwrites the placeholder in big-endian order, highest byte at size_at.
    for (int i = 0; i < 4; ++i) out.bytes[size_at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
  }
  return std::monostate{};
}

}  // namespace

util::Expected<Packet, DecodeError> decode_packet(std::span<const std::uint8_t> bytes) { return read_packet(bytes, 0); }

// On failure the partly filled buffer is discarded with the Writer, and the caller gets only the
// error.
util::Expected<Bytes, EncodeError> encode_packet(const Packet& packet) {
  Writer out;
  if (auto done = write_packet(out, packet, 0); !done) return util::unexpected(done.error());
  return std::move(out.bytes);
}

// Gives the same bytes as encode_packet for a packet holding this message, without the need to
// build a Packet first.
util::Expected<Bytes, EncodeError> encode_message(const Message& message) {
  Writer out;
  if (auto done = write_message(out, message); !done) return util::unexpected(done.error());
  return std::move(out.bytes);
}

}  // namespace osc
