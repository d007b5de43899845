#include "app/assets/embedded_assets.hpp"

#include <algorithm>
#include <array>

extern "C" const uint8_t orvelle_assets_blob[];

namespace app {
namespace {

struct AssetRow {
  std::string_view path;
  std::string_view mime_type;
  uint32_t offset;
  uint32_t size;
};

// Generated at build time, sorted by path.
constexpr AssetRow kAssets[] = {
#include "assets_index.inc"
    {"", "", 0u, 0u},  // keeps the array non-empty when no pages were built
};

}  // namespace

std::optional<EmbeddedAsset> find_embedded_asset(std::string_view path) {
  const auto end = std::end(kAssets) - 1;
  auto it = std::lower_bound(std::begin(kAssets), end, path,
                             [](const AssetRow& row, std::string_view key) { return row.path < key; });
  if (it == end || it->path != path) return std::nullopt;
  return EmbeddedAsset{{orvelle_assets_blob + it->offset, it->size}, it->mime_type};
}

size_t embedded_asset_count() { return std::size(kAssets) - 1; }

}  // namespace app
