#pragma once
// What the id migrations share: the five id kinds, the maps from a numeric
// id to the UUID text it stands for, and how a JSON value or an object key
// is taken as a numeric id.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace file_struct::id_migration {

using Json = nlohmann::ordered_json;

// The kind names that select a map.
namespace kinds {
inline constexpr std::string_view cues = "cues";
inline constexpr std::string_view cue_categories = "cueCategories";
inline constexpr std::string_view timers = "timers";
inline constexpr std::string_view network_destinations = "networkDestinations";
inline constexpr std::string_view widgets = "widgets";
}  // namespace kinds

using NumberToUuid = std::unordered_map<int64_t, std::string>;

// Per kind, which UUID text each number stands for.
struct IdMaps {
  NumberToUuid cues;
  NumberToUuid cue_categories;
  NumberToUuid timers;
  NumberToUuid network_destinations;
  NumberToUuid widgets;

  // The text stored for `id` in the map of `kind`; nothing for an unknown
  // number or a kind that is none of the five.
  std::optional<std::string> get(std::string_view kind, int64_t id) const;
  // The map of `kind`, or null for any other name.
  NumberToUuid* map_for(std::string_view kind);
  const NumberToUuid* map_for(std::string_view kind) const;
};

// A JSON integer within the signed 64-bit range. Floating-point numbers
// (2.0 too), larger integers and every other value are not ids.
std::optional<int64_t> numeric_id(const Json& value);

// An optional "+" or "-" and one or more decimal digits, nothing else,
// within the signed 64-bit range.
std::optional<int64_t> parse_decimal_key(std::string_view key);

}  // namespace file_struct::id_migration
