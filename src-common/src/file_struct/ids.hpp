#pragma once
// The identifiers of cues, cue categories, timers and network destinations:
// one UUID each, in separate types so that one kind cannot stand for another.
// Written as the canonical UUID text, also as map keys.
#include <string>

#include "file_struct/json_io/codec.hpp"
#include "file_struct/uuid.hpp"

namespace file_struct {

template <class Kind>
struct Id {
  Uuid uuid;

  auto operator<=>(const Id&) const = default;
  bool operator==(const Id&) const = default;
  std::string to_string() const { return uuid.to_string(); }
  static Id from_literal(std::string_view text) { return Id{Uuid::from_literal(text)}; }
};

using CueId = Id<struct CueIdKind>;
using CueCategoryId = Id<struct CueCategoryIdKind>;
using TimerId = Id<struct TimerIdKind>;
using NetworkDestinationId = Id<struct NetworkDestinationIdKind>;

// Read from a string in any accepted UUID form; a non-string fails with the
// expectation "a formatted UUID string", a malformed text with
// "UUID parsing failed: " and the reason.
const json_io::Custom<Uuid>& describe(json_io::Type<Uuid>);

template <class Kind>
const json_io::Custom<Id<Kind>>& describe(json_io::Type<Id<Kind>>) {
  static constexpr json_io::Custom<Id<Kind>> custom{
      [](json_io::Source& source, const json_io::Head& head, Id<Kind>& out) {
        return json_io::Codec<Uuid>::read(source, head, out.uuid);
      },
      [](json_io::Sink& sink, const Id<Kind>& value) { json_io::Codec<Uuid>::write(sink, value.uuid); },
      [](json_io::Source& source, std::string_view key, Id<Kind>& out) {
        return json_io::KeyCodec<Uuid>::read(source, key, out.uuid);
      },
      [](const Id<Kind>& value) { return value.to_string(); },
  };
  return custom;
}

// Fixed ids of the records a new show brings with it.
namespace fixed_ids {
inline const CueCategoryId lighting = CueCategoryId::from_literal("00000000-0000-4000-8000-000000000101");
inline const CueCategoryId sound = CueCategoryId::from_literal("00000000-0000-4000-8000-000000000102");
inline const CueCategoryId audio_visual = CueCategoryId::from_literal("00000000-0000-4000-8000-000000000103");
inline const CueCategoryId stage_management = CueCategoryId::from_literal("00000000-0000-4000-8000-000000000104");
inline const TimerId default_timer = TimerId::from_literal("00000000-0000-4000-8000-000000000001");
inline const NetworkDestinationId default_network_destination =
    NetworkDestinationId::from_literal("00000000-0000-4000-8000-000000000002");
// The two default widgets have plain text ids.
inline constexpr std::string_view go_button_pair_widget = "00000000-0000-4000-8000-000000000201";
inline constexpr std::string_view stopwatch_widget = "00000000-0000-4000-8000-000000000202";
}  // namespace fixed_ids

}  // namespace file_struct

template <class Kind>
struct std::hash<file_struct::Id<Kind>> {
  size_t operator()(const file_struct::Id<Kind>& id) const noexcept { return std::hash<file_struct::Uuid>{}(id.uuid); }
};
