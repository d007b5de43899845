/*
 * Recognises object keys that look like the byte marker, and adds or removes the one "$" that
 * keeps them apart from it.
 */
#include "menu_bar_and_events/byte_markers.hpp"

namespace events {

const std::string* marker_like_key(const nlohmann::ordered_json& value) {
  if (!value.is_object() || value.size() != 1) return nullptr;
  const std::string& key = value.begin().key();
  const std::string_view tail = kByteMarkerKey.substr(1);
  // For "$$bytes" this is 2, and the remaining "bytes" matches the tail.
  const size_t dollars = key.find_first_not_of('$');
  if (dollars == 0 || dollars == std::string::npos || std::string_view(key).substr(dollars) != tail) return nullptr;
  return &key;
}

std::string escaped_marker_key(std::string_view key) { return "$" + std::string(key); }

std::optional<std::string> unescaped_marker_key(std::string_view key) {
  if (key == kByteMarkerKey) return std::nullopt;
  return std::string(key.substr(1));
}

}  // namespace events
