#pragma once
// Enumerations. Tagged ones are a tag string, or an object with the tag as
// its only key and the content (null for a tag without content) as value:
//   UnitEnum<E>  an enum class whose values 0, 1, ... have the tags in order
//   Tagged<V>    variants with content, e.g. a std::variant of records
// Untagged<V> has no tag: each alternative is tried on the value in turn.
//
//   const json_io::UnitEnum<TimerDirection>& describe(json_io::Type<TimerDirection>) {
//     static constexpr std::string_view tags[] = {"countUp", "countDown"};
//     static constexpr json_io::UnitEnum<TimerDirection> e{tags};
//     return e;
//   }
#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "file_struct/json_io/record.hpp"

namespace file_struct::json_io {

// What a tagged enumeration does with the tag it has found.
class TagTarget {
 public:
  virtual bool has_content(size_t index) const = 0;
  virtual void set_unit(size_t index) = 0;
  virtual bool read_content(size_t index, Source& source) = 0;

 protected:
  ~TagTarget() = default;
};

// The one algorithm for every tagged enumeration.
bool read_tagged(Source& source, const Head& head, std::span<const std::string_view> tags, TagTarget& target);
// The index of `tag`, or tags.size() after failing with "unknown variant".
size_t find_tag(Source& source, std::string_view tag, std::span<const std::string_view> tags);
bool fail_no_variant(Source& source, std::string_view name);

template <class E>
struct UnitEnum {
  std::span<const std::string_view> tags;
  std::string_view tag(E value) const { return tags[static_cast<size_t>(value)]; }
};

template <class E>
bool read_with(const UnitEnum<E>& e, Source& source, const Head& head, E& out) {
  struct Target final : TagTarget {
    E& out;
    explicit Target(E& o) : out(o) {}
    bool has_content(size_t) const override { return false; }
    void set_unit(size_t index) override { out = static_cast<E>(index); }
    bool read_content(size_t, Source&) override { return false; }
  } target(out);
  return read_tagged(source, head, e.tags, target);
}
template <class E>
void write_with(const UnitEnum<E>& e, Sink& sink, E value) {
  sink.write_string(e.tag(value));
}
template <class E>
bool read_key_with(const UnitEnum<E>& e, Source& source, std::string_view key, E& out) {
  const size_t index = find_tag(source, key, e.tags);
  if (index == e.tags.size()) return false;
  out = static_cast<E>(index);
  return true;
}
template <class E>
std::string write_key_with(const UnitEnum<E>& e, E value) {
  return std::string(e.tag(value));
}

template <class V>
struct Tagged {
  std::span<const std::string_view> tags;
  bool (*has_content)(size_t index);
  void (*set_unit)(size_t index, V& out);
  bool (*read_content)(size_t index, Source& source, V& out);
  size_t (*index_of)(const V& value);
  void (*write_content)(Sink& sink, const V& value);
};

template <class V>
bool read_with(const Tagged<V>& t, Source& source, const Head& head, V& out) {
  struct Target final : TagTarget {
    const Tagged<V>& t;
    V& out;
    Target(const Tagged<V>& d, V& o) : t(d), out(o) {}
    bool has_content(size_t index) const override { return t.has_content(index); }
    void set_unit(size_t index) override { t.set_unit(index, out); }
    bool read_content(size_t index, Source& s) override { return t.read_content(index, s, out); }
  } target(t, out);
  return read_tagged(source, head, t.tags, target);
}
template <class V>
void write_with(const Tagged<V>& t, Sink& sink, const V& value) {
  const size_t index = t.index_of(value);
  if (!t.has_content(index)) {
    sink.write_string(t.tags[index]);
    return;
  }
  sink.begin_object();
  sink.write_key(t.tags[index]);
  t.write_content(sink, value);
  sink.end_object();
}

// A std::variant whose alternatives all have content, one tag per
// alternative in order.
template <class V>
struct VariantWithContent {
  static bool has_content(size_t) { return true; }
  static void set_unit(size_t, V&) {}
  static bool read_content(size_t index, Source& source, V& out) {
    return read_alternative(index, source, out, std::make_index_sequence<std::variant_size_v<V>>{});
  }
  static size_t index_of(const V& value) { return value.index(); }
  static void write_content(Sink& sink, const V& value) {
    std::visit([&](const auto& alternative) { write_one(sink, alternative); }, value);
  }
  static constexpr Tagged<V> describe(std::span<const std::string_view> tags) {
    return {tags, &has_content, &set_unit, &read_content, &index_of, &write_content};
  }

 private:
  template <size_t... I>
  static bool read_alternative(size_t index, Source& source, V& out, std::index_sequence<I...>) {
    bool ok = false;
    (void)((index == I && (ok = read_next(source, out.template emplace<I>()), true)) || ...);
    return ok;
  }
};

template <class V>
struct Untagged {
  std::string_view name;  // "data did not match any variant of untagged enum <name>"
  std::span<bool (*const)(Source& source, V& out)> attempts;
  void (*write)(Sink& sink, const V& value);
};

template <class V>
bool read_with(const Untagged<V>& u, Source& source, const Head& head, V& out) {
  std::unique_ptr<Capture> kept;
  if (!source.capture(head, kept)) return false;
  for (auto attempt : u.attempts) {
    auto replay = kept->open();
    V candidate{};
    if (attempt(*replay, candidate)) {
      out = std::move(candidate);
      return true;
    }
  }
  return fail_no_variant(source, u.name);
}
template <class V>
void write_with(const Untagged<V>& u, Sink& sink, const V& value) {
  u.write(sink, value);
}

// A std::variant of records told apart by their keys, tried in order; each
// alternative is accepted in the object form only.
template <class V>
struct VariantOfObjects {
  template <size_t I>
  static bool attempt(Source& source, V& out) {
    using Alternative = std::variant_alternative_t<I, V>;
    Head head;
    if (!source.read_head(head) || head.kind != Found::object) return false;
    return read_object_form(describe(Type<Alternative>{}), source, out.template emplace<I>());
  }
  static void write(Sink& sink, const V& value) {
    std::visit([&](const auto& alternative) { write_one(sink, alternative); }, value);
  }
  template <size_t... I>
  static constexpr std::array<bool (*)(Source&, V&), sizeof...(I)> attempts(std::index_sequence<I...>) {
    return {&attempt<I>...};
  }
  static constexpr auto all_attempts = attempts(std::make_index_sequence<std::variant_size_v<V>>{});
};

}  // namespace file_struct::json_io
