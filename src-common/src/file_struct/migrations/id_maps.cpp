#include "file_struct/migrations/id_maps.hpp"

#include <limits>

namespace file_struct::id_migration {

std::optional<std::string> IdMaps::get(std::string_view kind, int64_t id) const {
  const NumberToUuid* map = map_for(kind);
  if (!map) return std::nullopt;
  const auto found = map->find(id);
  if (found == map->end()) return std::nullopt;
  return found->second;
}

NumberToUuid* IdMaps::map_for(std::string_view kind) {
  return const_cast<NumberToUuid*>(static_cast<const IdMaps*>(this)->map_for(kind));
}

const NumberToUuid* IdMaps::map_for(std::string_view kind) const {
  if (kind == kinds::cues) return &cues;
  if (kind == kinds::cue_categories) return &cue_categories;
  if (kind == kinds::timers) return &timers;
  if (kind == kinds::network_destinations) return &network_destinations;
  if (kind == kinds::widgets) return &widgets;
  return nullptr;
}

std::optional<int64_t> numeric_id(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

std::optional<int64_t> parse_decimal_key(std::string_view key) {
  bool negative = false;
  if (!key.empty() && (key.front() == '+' || key.front() == '-')) {
    negative = key.front() == '-';
    key.remove_prefix(1);
  }
  if (key.empty()) return std::nullopt;
  // Accumulate as a negative number so that the minimum fits.
  int64_t value = 0;
  constexpr int64_t min = std::numeric_limits<int64_t>::min();
  for (const char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (value < (min + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == min) return std::nullopt;
  return -value;
}

}  // namespace file_struct::id_migration
