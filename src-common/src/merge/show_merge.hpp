#pragma once
// Room merge: merging another show file into the open show, for the pages
// through the shared library. The user picks cue categories (with their
// cues), timers and network destinations of the incoming show and how each
// conflict is settled; the routine computes the merged show.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_struct/ids.hpp"
#include "file_struct/json_io/enumeration.hpp"
#include "file_struct/json_io/record.hpp"
#include "file_struct/show_file.hpp"
#include "util/expected.hpp"

namespace merge {

// How an incoming category meets a current one of the same full name.
enum class CategoryMergeOption : uint8_t { overwrite, keep, favorExisting, favorIncoming, addNew };
const file_struct::json_io::UnitEnum<CategoryMergeOption>& describe(file_struct::json_io::Type<CategoryMergeOption>);

// How an incoming timer or destination meets a conflicting current one.
enum class MiscMergeOption : uint8_t { keepBoth, replace };
const file_struct::json_io::UnitEnum<MiscMergeOption>& describe(file_struct::json_io::Type<MiscMergeOption>);

// One [id, option] pair of the options the page sends.
template <class IdT, class Option>
struct MergeChoice {
  IdT id;
  Option option;
};

template <class IdT, class Option>
const file_struct::json_io::Record<MergeChoice<IdT, Option>>& describe(
    file_struct::json_io::Type<MergeChoice<IdT, Option>>) {
  using C = MergeChoice<IdT, Option>;
  using F = file_struct::json_io::Field<C>;
  static constexpr F fields[] = {F::template required<&C::id>("id"), F::template required<&C::option>("option")};
  static constexpr file_struct::json_io::Record<C> record{"MergeChoice", fields};
  return record;
}

using CategoryChoice = MergeChoice<file_struct::CueCategoryId, CategoryMergeOption>;
using TimerChoice = MergeChoice<file_struct::TimerId, MiscMergeOption>;
using DestinationChoice = MergeChoice<file_struct::NetworkDestinationId, MiscMergeOption>;

// What the user picked of the incoming show. Options of unselected items may
// be present; they are not used.
struct MergeSelection {
  std::vector<file_struct::CueCategoryId> category_ids;
  std::vector<CategoryChoice> category_options;
  std::vector<file_struct::TimerId> timer_ids;
  std::vector<TimerChoice> timer_options;
  std::vector<file_struct::NetworkDestinationId> destination_ids;
  std::vector<DestinationChoice> destination_options;
  // Take the incoming show's switched-off warning types.
  bool warning_ignores = false;
  // Take the incoming show's cue and destination scales.
  bool display_settings = false;
};

// The merged show: `current` with the selected parts of `incoming` added or
// merged in, its cues sorted by page and height, its references repaired.
// New ids are fresh version-7 UUIDs. Never fails.
file_struct::ShowFile apply_merge_logic(file_struct::ShowFile current, const file_struct::ShowFile& incoming,
                                        const MergeSelection& selection);

// The pages' entry: every argument is JSON text (the two shows, the id lists,
// the option pair lists, the two flags); the answer is the merged show as
// compact JSON, or the text of what could not be read.
struct MergeRequestText {
  std::string_view current_show;
  std::string_view incoming_show;
  std::string_view category_ids;
  std::string_view category_options;
  std::string_view timer_ids;
  std::string_view timer_options;
  std::string_view destination_ids;
  std::string_view destination_options;
  std::string_view warning_ignores;
  std::string_view display_settings;
};
util::Expected<std::string, std::string> apply_merge(const MergeRequestText& request);

}  // namespace merge
