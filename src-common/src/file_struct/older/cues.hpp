#pragma once
// The cue records of schemas 0.8.3 to 0.11.0, which keep their keys from one
// schema to the next and change only what "cueExtensions" holds: one
// extension per name up to 0.10.2, a list of them per name from 0.10.3 on.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "file_struct/json_io/record.hpp"
#include "file_struct/older/field_runs.hpp"
#include "file_struct/older/reused_current.hpp"

namespace file_struct::older {

// 0.8.3 to 0.9.5: a page position and the cue's point on its page.
template <class Slot>
struct CueWithPagePoint {
  uint32_t id = 0;
  std::string cue_number;
  uint32_t cue_category = 0;  // a category's "id"
  std::optional<std::string> cue_notes;
  std::optional<v0_7_1::PagePoint> page_position;
  v0_7_1::PagePoint cue_position{};
  std::string cue_description;
  std::map<std::string, Slot> cue_extensions;
  bool operator==(const CueWithPagePoint&) const = default;
};

template <class Slot>
const json_io::Record<CueWithPagePoint<Slot>>& describe(json_io::Type<CueWithPagePoint<Slot>>) {
  using R = CueWithPagePoint<Slot>;
  using F = json_io::Field<R>;
  static constexpr auto fields = runs::join(
      runs::cue_head<R>(), std::array{F::template optional<&R::page_position>("pagePosition")}, runs::cue_tail<R>());
  static constexpr json_io::Record<R> record{"CueState", fields};
  return record;
}

// 0.9.6 to 0.11.0: a second page position beside the first.
template <class Slot>
struct CueWithTwoPagePoints {
  uint32_t id = 0;
  std::string cue_number;
  uint32_t cue_category = 0;  // a category's "id"
  std::optional<std::string> cue_notes;
  std::optional<v0_7_1::PagePoint> page_position;
  std::optional<v0_7_1::PagePoint> page_position2;
  v0_7_1::PagePoint cue_position{};
  std::string cue_description;
  std::map<std::string, Slot> cue_extensions;
  bool operator==(const CueWithTwoPagePoints&) const = default;
};

template <class Slot>
const json_io::Record<CueWithTwoPagePoints<Slot>>& describe(json_io::Type<CueWithTwoPagePoints<Slot>>) {
  using R = CueWithTwoPagePoints<Slot>;
  using F = json_io::Field<R>;
  static constexpr auto fields = runs::join(runs::cue_head<R>(),
                                            std::array{F::template optional<&R::page_position>("pagePosition"),
                                                       F::template optional<&R::page_position2>("pagePosition2")},
                                            runs::cue_tail<R>());
  static constexpr json_io::Record<R> record{"CueState", fields};
  return record;
}

}  // namespace file_struct::older
