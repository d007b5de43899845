#pragma once
// Records: a JSON object of named fields, or a JSON array of the same values
// in field order. A record is declared as a table, once, and that table
// drives reading from text, reading from values and writing.
//
// How to declare a record:
//
//   // header, beside the struct
//   struct TimerDefinition {
//     TimerId id;
//     std::string name;
//     TimerDirection direction = TimerDirection::countUp;
//     bool operator==(const TimerDefinition&) const = default;
//   };
//   const json_io::Record<TimerDefinition>& describe(json_io::Type<TimerDefinition>);
//
//   // source file
//   const json_io::Record<TimerDefinition>& describe(json_io::Type<TimerDefinition>) {
//     using F = json_io::Field<TimerDefinition>;
//     static constexpr F fields[] = {
//         F::required<&TimerDefinition::id>("id"),
//         F::required<&TimerDefinition::name>("name"),
//         F::defaulted<&TimerDefinition::direction>("direction"),
//     };
//     static constexpr json_io::Record<TimerDefinition> record{"TimerDefinition", fields};
//     return record;
//   }
//
// The fields are listed in declaration order, which is the written order and
// the order of the array form. Each field is one of:
//   required<&R::m>("key")             absent key: "missing field `key`"
//   optional<&R::m>("key")             (m is std::optional) absent key or null:
//                                      no value; the array form still needs
//                                      the element
//   defaulted<&R::m>("key")            absent key, or missing at the end of an
//                                      array: the member's value in R{}, i.e.
//                                      its default member initialiser
//   defaulted<&R::m, &fn>("key")       the same, with the value fn() instead
// null is read by the member's type: only std::optional members take it.
// The same table serves every schema version that keeps the record, so an
// older schema declares only the records that changed in it.
#include <cstdint>
#include <span>
#include <string_view>

#include "file_struct/json_io/codec.hpp"

namespace file_struct::json_io {

enum class Presence : uint8_t { required, optional, defaulted };

template <class P>
struct MemberOf;
template <class C, class M>
struct MemberOf<M C::*> {
  using Type = M;
};

template <class R>
struct Field {
  std::string_view key;
  Presence presence;
  bool (*read)(Source& source, R& record);
  void (*write)(Sink& sink, const R& record);
  void (*set_default)(R& record);  // for optional and defaulted fields

  template <auto member>
  static constexpr Field required(std::string_view key) {
    return {key, Presence::required, &read_member<member>, &write_member<member>, nullptr};
  }
  template <auto member>
  static constexpr Field optional(std::string_view key) {
    return {key, Presence::optional, &read_member<member>, &write_member<member>, &initialise<member>};
  }
  template <auto member>
  static constexpr Field defaulted(std::string_view key) {
    return {key, Presence::defaulted, &read_member<member>, &write_member<member>, &initialise<member>};
  }
  template <auto member, auto make_default>
  static constexpr Field defaulted(std::string_view key) {
    return {key, Presence::defaulted, &read_member<member>, &write_member<member>, &assign_from<member, make_default>};
  }

 private:
  template <auto member>
  using M = typename MemberOf<decltype(member)>::Type;

  template <auto member>
  static bool read_member(Source& source, R& record) {
    return read_next(source, record.*member);
  }
  template <auto member>
  static void write_member(Sink& sink, const R& record) {
    Codec<M<member>>::write(sink, record.*member);
  }
  // The member as a value-initialised record has it.
  template <auto member>
  static void initialise(R& record) {
    static const R defaults;
    record.*member = defaults.*member;
  }
  template <auto member, auto make_default>
  static void assign_from(R& record) {
    record.*member = make_default();
  }
};

// At most 64 fields: the reader keeps one bit per field it has seen.
template <class R>
struct Record {
  std::string_view name;  // messages say "struct <name>"
  std::span<const Field<R>> fields;
};

namespace detail {

// The record-independent steps, shared by every record type.
bool fail_not_a_record(Source& source, const Head& head, std::string_view name);
bool fail_duplicate(Source& source, std::string_view key);
bool fail_missing(Source& source, std::string_view key);
bool fail_too_short(Source& source, size_t position, std::string_view name, size_t field_count);

}  // namespace detail

template <class R>
bool read_object_form(const Record<R>& record, Source& source, R& out) {
  const auto fields = record.fields;
  uint64_t filled = 0;
  for (;;) {
    bool more;
    std::string_view key;
    if (!source.next_key(more, key)) return false;
    if (!more) break;
    size_t index = 0;
    while (index < fields.size() && fields[index].key != key) ++index;
    if (index == fields.size()) {
      if (!source.skip_value()) return false;
      continue;
    }
    const uint64_t bit = uint64_t{1} << index;
    if (filled & bit) return detail::fail_duplicate(source, key);
    if (!fields[index].read(source, out)) return false;
    filled |= bit;
  }
  for (size_t index = 0; index < fields.size(); ++index) {
    if (filled & (uint64_t{1} << index)) continue;
    if (fields[index].presence == Presence::required) return detail::fail_missing(source, fields[index].key);
    fields[index].set_default(out);
  }
  return true;
}

template <class R>
bool read_array_form(const Record<R>& record, Source& source, R& out) {
  const auto fields = record.fields;
  for (size_t index = 0; index < fields.size(); ++index) {
    bool more;
    if (!source.next_element(more)) return false;
    if (!more) {
      // The array ended: later fields take their defaults up to the first
      // field that needs its element.
      for (size_t rest = index; rest < fields.size(); ++rest) {
        if (fields[rest].presence != Presence::defaulted) {
          return detail::fail_too_short(source, rest, record.name, fields.size());
        }
        fields[rest].set_default(out);
      }
      return true;
    }
    if (!fields[index].read(source, out)) return false;
  }
  return source.finish_array();
}

template <class R>
bool read_with(const Record<R>& record, Source& source, const Head& head, R& out) {
  if (head.kind == Found::object) return read_object_form(record, source, out);
  if (head.kind == Found::array) return read_array_form(record, source, out);
  return detail::fail_not_a_record(source, head, record.name);
}

template <class R>
void write_with(const Record<R>& record, Sink& sink, const R& value) {
  sink.begin_object();
  for (const Field<R>& field : record.fields) {
    sink.write_key(field.key);
    field.write(sink, value);
  }
  sink.end_object();
}

}  // namespace file_struct::json_io
