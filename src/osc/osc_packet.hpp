#pragma once
// OSC 1.0 packets as values: messages with typed arguments, and bundles of
// packets. The codec (osc_codec.hpp) turns them into bytes and back; the log
// form is in osc_text.hpp.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace osc {

using Bytes = std::vector<std::uint8_t>;

// NTP form: seconds since 1900 and a binary fraction; {0, 1} means "at once".
struct TimeTag {
  std::uint32_t seconds = 0;
  std::uint32_t fraction = 1;
  bool operator==(const TimeTag&) const = default;
};

struct Blob {
  Bytes bytes;
  bool operator==(const Blob&) const = default;
};

// One character sent as 32 bits ('c'); always a Unicode scalar value.
struct Char {
  char32_t code = 0;
  bool operator==(const Char&) const = default;
};

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const Rgba&) const = default;
};

struct Midi {
  std::uint8_t port = 0, status = 0, data1 = 0, data2 = 0;
  bool operator==(const Midi&) const = default;
};

struct Nil {
  bool operator==(const Nil&) const = default;
};
struct Infinitum {
  bool operator==(const Infinitum&) const = default;
};

struct Arg;
// '[' ... ']': arguments grouped inside one argument.
struct Array {
  std::vector<Arg> items;
  bool operator==(const Array&) const;
};

// One argument; its alternative decides its type tag:
// i int32, h int64, f float, d double, s string, b blob, t time tag,
// c char, r colour, m MIDI, T/F bool, N nil, I infinitum, [ ] array.
struct Arg {
  using Value = std::variant<std::int32_t, std::int64_t, float, double, std::string, Blob, TimeTag, Char, Rgba, Midi,
                             bool, Nil, Infinitum, Array>;
  Value value;

  template <class T>
    requires std::is_constructible_v<Value, T&&>
  Arg(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit, like the variant
  Arg(const char* text) : value(std::string(text)) {}
  bool operator==(const Arg&) const = default;
};

inline bool Array::operator==(const Array& other) const { return items == other.items; }

struct Message {
  std::string address;
  std::vector<Arg> args;
  bool operator==(const Message&) const = default;
};

struct Packet;
struct Bundle {
  TimeTag time;
  std::vector<Packet> elements;
  bool operator==(const Bundle&) const;
};

struct Packet {
  std::variant<Message, Bundle> content;

  Packet(Message m) : content(std::move(m)) {}  // NOLINT: implicit
  Packet(Bundle b) : content(std::move(b)) {}   // NOLINT: implicit
  bool operator==(const Packet&) const = default;
};

inline bool Bundle::operator==(const Bundle& other) const { return time == other.time && elements == other.elements; }

// The messages of a packet in order: bundles give their elements, nested
// bundles depth-first. Time tags are not kept.
std::vector<Message> flatten(Packet packet);

}  // namespace osc
