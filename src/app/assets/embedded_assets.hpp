#pragma once
// The built pages, carried inside the executable.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace app {

struct EmbeddedAsset {
  std::span<const uint8_t> bytes;
  std::string_view mime_type;
};

// `path` is the URL path, e.g. "/pages/welcome/index.html".
std::optional<EmbeddedAsset> find_embedded_asset(std::string_view path);
size_t embedded_asset_count();

}  // namespace app
