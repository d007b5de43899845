#pragma once
// Shrinking decoded page images: the size that fits a square box, and a
// fast box-averaging downscale.
#include <cstdint>

#include "pdf_import/jpeg_codec.hpp"

namespace pdf_import {

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ImageSize&) const = default;
};

// Both sides multiplied by min(box / width, box / height), rounded, at least
// 1; an image that already fits keeps its size.
ImageSize fit_within(std::uint32_t width, std::uint32_t height, std::uint32_t box);

// Each target pixel is the rounded mean of the source pixels that fall into
// it. The target is at most as large as the source on each side.
Pixels box_downscale(const Pixels& source, ImageSize target);

}  // namespace pdf_import
