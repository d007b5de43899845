#pragma once
// The help window's remembered geometry in logical pixels, as the settings
// file keeps it under "documentation_window_geometry".
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/desktop.hpp"
#include "util/expected.hpp"

namespace global_windows {

struct DocumentationWindowGeometry {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const DocumentationWindowGeometry&) const = default;
};

inline constexpr uint32_t kDocumentationMinimumExtent = 300;

// {"x","y","width","height"} in this order.
nlohmann::ordered_json to_json(const DocumentationWindowGeometry& geometry);
// From an object with the four keys in any order (others ignored) or an
// array of exactly four numbers; the error is the JSON reader's reason.
util::Expected<DocumentationWindowGeometry, std::string> geometry_from_json(const nlohmann::ordered_json& value);

// The window's physical geometry in logical pixels: rounded half away from
// zero, sizes raised to the minimum; nothing when the scale is unusable.
std::optional<DocumentationWindowGeometry> logical_geometry(const app::WindowGeometry& physical);

}  // namespace global_windows
