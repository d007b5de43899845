#pragma once
// Byte values inside the JSON that crosses the bridge. JSON has no bytes, so
// a marker object {"$bytes": x} stands in for each one (x: a section index in
// a mixed body, base64 text in an event). So that a marker is always a byte
// value, a show's own object of that shape (one key of the form "$…$bytes")
// travels with one more "$" in its key; the receiver takes it off again.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace events {

inline constexpr std::string_view kByteMarkerKey = "$bytes";

// The key of `value` when it is an object whose only key is a marker key or
// one with more leading "$" (what the sender escapes); nothing otherwise.
const std::string* marker_like_key(const nlohmann::ordered_json& value);

// The key a sender writes for a marker-like key of its own object.
std::string escaped_marker_key(std::string_view key);

// For a received marker-like key: nothing when it is the marker itself,
// otherwise the object's own key with the sender's "$" taken off.
std::optional<std::string> unescaped_marker_key(std::string_view key);

}  // namespace events
