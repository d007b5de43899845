#pragma once
// Cue extensions of schemas 0.7.1 to 0.12.4. Every schema has the same four
// tags, each carrying a record; only the records change from one schema to
// the next, so a schema's extension type is this template over its records.
#include <string_view>
#include <variant>

#include "file_struct/json_io/enumeration.hpp"

namespace file_struct::older {

inline constexpr std::string_view kCueExtensionTags[] = {"flag", "timer", "osc", "clock"};

template <class Flag, class Timer, class Osc, class Clock>
struct CueExtension {
  std::variant<Flag, Timer, Osc, Clock> extension;
  bool operator==(const CueExtension&) const = default;
};

template <class Flag, class Timer, class Osc, class Clock>
const json_io::Tagged<CueExtension<Flag, Timer, Osc, Clock>>& describe(
    json_io::Type<CueExtension<Flag, Timer, Osc, Clock>>) {
  using E = CueExtension<Flag, Timer, Osc, Clock>;
  using Variant = json_io::VariantWithContent<std::variant<Flag, Timer, Osc, Clock>>;
  struct Functions {
    static bool read_content(size_t index, json_io::Source& source, E& out) {
      return Variant::read_content(index, source, out.extension);
    }
    static size_t index_of(const E& value) { return value.extension.index(); }
    static void write_content(json_io::Sink& sink, const E& value) { Variant::write_content(sink, value.extension); }
  };
  static constexpr json_io::Tagged<E> tagged{kCueExtensionTags,    &Variant::has_content,
                                             [](size_t, E&) {},    &Functions::read_content,
                                             &Functions::index_of, &Functions::write_content};
  return tagged;
}

}  // namespace file_struct::older
