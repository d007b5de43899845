#pragma once
// How one C++ type is read and written. Scalars, optionals, lists and maps
// are handled here; every other type names its descriptor with a function
//
//     const Record<T>& describe(Type<T>);   // or UnitEnum<T>, Tagged<T>,
//                                           // Untagged<T>, Custom<T>
//
// declared beside the type (found by argument-dependent lookup), and is read
// and written by the algorithm that belongs to that kind of descriptor.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "file_struct/json_io/messages.hpp"
#include "file_struct/json_io/sink.hpp"
#include "file_struct/json_io/source.hpp"

namespace file_struct::json_io {

template <class T>
struct Type {};

template <class T>
struct Codec;

template <class T>
concept Described = requires { describe(Type<T>{}); };

// Reads the next value of the source into `out`.
template <class T>
bool read_next(Source& source, T& out) {
  Head head;
  return source.read_head(head) && Codec<T>::read(source, head, out);
}

template <class T>
void write_one(Sink& sink, const T& value) {
  Codec<T>::write(sink, value);
}

template <>
struct Codec<bool> {
  static bool read(Source& source, const Head& head, bool& out) {
    if (head.kind != Found::boolean) return source.fail(messages::invalid_type(head, "a boolean"));
    out = head.boolean;
    return true;
  }
  static void write(Sink& sink, bool value) { sink.write_bool(value); }
};

template <>
struct Codec<std::string> {
  static bool read(Source& source, const Head& head, std::string& out) {
    if (head.kind != Found::string) return source.fail(messages::invalid_type(head, "a string"));
    out = head.take_string();
    return true;
  }
  static void write(Sink& sink, const std::string& value) { sink.write_string(value); }
};

// u8 ... u64 and i8 ... i64: whole numbers only, within the type's range.
template <class I>
  requires std::integral<I> && (!std::same_as<I, bool>)
struct Codec<I> {
  static constexpr std::string_view name() {
    constexpr bool is_signed = std::is_signed_v<I>;
    switch (sizeof(I)) {
      case 1: return is_signed ? "i8" : "u8";
      case 2: return is_signed ? "i16" : "u16";
      case 4: return is_signed ? "i32" : "u32";
      default: return is_signed ? "i64" : "u64";
    }
  }
  static bool read(Source& source, const Head& head, I& out) {
    if (head.kind == Found::unsigned_integer) {
      if (head.unsigned_integer > static_cast<uint64_t>(std::numeric_limits<I>::max())) {
        return source.fail(messages::invalid_value(head, name()));
      }
      out = static_cast<I>(head.unsigned_integer);
      return true;
    }
    if (head.kind == Found::signed_integer) {
      if constexpr (std::is_unsigned_v<I>) {
        return source.fail(messages::invalid_value(head, name()));
      } else {
        if (head.signed_integer < static_cast<int64_t>(std::numeric_limits<I>::min())) {
          return source.fail(messages::invalid_value(head, name()));
        }
        out = static_cast<I>(head.signed_integer);
        return true;
      }
    }
    return source.fail(messages::invalid_type(head, name()));
  }
  static void write(Sink& sink, I value) {
    if constexpr (std::is_signed_v<I>) {
      sink.write_signed(value);
    } else {
      sink.write_unsigned(value);
    }
  }
};

// Any JSON number, rounded to the nearest float of the width. A number beyond
// that width's range is refused, so that everything read can be written back.
template <std::floating_point F>
struct Codec<F> {
  static constexpr std::string_view name() { return sizeof(F) == 4 ? "f32" : "f64"; }
  static bool read(Source& source, const Head& head, F& out) {
    if (!head.is_number()) return source.fail(messages::invalid_type(head, name()));
    const F value = static_cast<F>(head.as_double());
    if (!std::isfinite(value)) return source.fail(messages::invalid_value(head, name()));
    out = value;
    return true;
  }
  static void write(Sink& sink, F value) {
    if constexpr (sizeof(F) == 4) {
      sink.write_f32(value);
    } else {
      sink.write_f64(value);
    }
  }
};

// null is no value; anything else is read as T.
template <class T>
struct Codec<std::optional<T>> {
  static bool read(Source& source, const Head& head, std::optional<T>& out) {
    if (head.kind == Found::null) {
      out.reset();
      return true;
    }
    return Codec<T>::read(source, head, out.emplace());
  }
  static void write(Sink& sink, const std::optional<T>& value) {
    if (value) {
      Codec<T>::write(sink, *value);
    } else {
      sink.write_null();
    }
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static bool read(Source& source, const Head& head, std::vector<T>& out) {
    if (head.kind != Found::array) return source.fail(messages::invalid_type(head, "a sequence"));
    out.clear();
    for (;;) {
      bool more;
      if (!source.next_element(more)) return false;
      if (!more) return true;
      if (!read_next(source, out.emplace_back())) return false;
    }
  }
  static void write(Sink& sink, const std::vector<T>& values) {
    sink.begin_array();
    for (const T& value : values) Codec<T>::write(sink, value);
    sink.end_array();
  }
};

// How map keys (always JSON strings) become keys of type K and back.
template <class K>
struct KeyCodec;

template <>
struct KeyCodec<std::string> {
  static bool read(Source&, std::string_view key, std::string& out) {
    out.assign(key);
    return true;
  }
  static std::string write(const std::string& key) { return key; }
};

template <Described K>
struct KeyCodec<K> {
  static bool read(Source& source, std::string_view key, K& out) {
    return read_key_with(describe(Type<K>{}), source, key, out);
  }
  static std::string write(const K& key) { return write_key_with(describe(Type<K>{}), key); }
};

// Entries are read in document order; a key read twice keeps its last value.
template <class K, class V>
struct Codec<std::map<K, V>> {
  static bool read(Source& source, const Head& head, std::map<K, V>& out) {
    if (head.kind != Found::object) return source.fail(messages::invalid_type(head, "a map"));
    out.clear();
    for (;;) {
      bool more;
      std::string_view key_text;
      if (!source.next_key(more, key_text)) return false;
      if (!more) return true;
      K key{};
      if (!KeyCodec<K>::read(source, key_text, key)) return false;
      // A key read again starts from a fresh value and takes the later one.
      if (auto earlier = out.find(key); earlier != out.end()) out.erase(earlier);
      auto entry = out.try_emplace(std::move(key)).first;
      if (!read_next(source, entry->second)) return false;
    }
  }
  static void write(Sink& sink, const std::map<K, V>& values) {
    sink.begin_object();
    for (const auto& [key, value] : values) {
      sink.write_key(KeyCodec<K>::write(key));
      Codec<V>::write(sink, value);
    }
    sink.end_object();
  }
};

template <Described T>
struct Codec<T> {
  static bool read(Source& source, const Head& head, T& out) {
    return read_with(describe(Type<T>{}), source, head, out);
  }
  static void write(Sink& sink, const T& value) { write_with(describe(Type<T>{}), sink, value); }
};

// A type read and written by hand-written functions (tolerant readers, ids,
// socket addresses). The key functions are only needed for map keys.
template <class T>
struct Custom {
  bool (*read)(Source& source, const Head& head, T& out);
  void (*write)(Sink& sink, const T& value);
  bool (*read_key)(Source& source, std::string_view key, T& out) = nullptr;
  std::string (*write_key)(const T& value) = nullptr;
};

template <class T>
bool read_with(const Custom<T>& custom, Source& source, const Head& head, T& out) {
  return custom.read(source, head, out);
}
template <class T>
void write_with(const Custom<T>& custom, Sink& sink, const T& value) {
  custom.write(sink, value);
}
template <class T>
bool read_key_with(const Custom<T>& custom, Source& source, std::string_view key, T& out) {
  return custom.read_key(source, key, out);
}
template <class T>
std::string write_key_with(const Custom<T>& custom, const T& value) {
  return custom.write_key(value);
}

}  // namespace file_struct::json_io
