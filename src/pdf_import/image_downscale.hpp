#pragma once
// Shrinking decoded page images: the size that fits a square box, and a
// fast box-averaging downscale that takes the source row by row, so that a
// decoder can feed it without the whole source image in memory.
#include <cstdint>
#include <vector>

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
class BoxDownscaler {
 public:
  BoxDownscaler(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t channels, ImageSize target);
  // The next source row: source_width x channels bytes.
  void add_row(const std::uint8_t* row);
  // The target image, once every source row has been added.
  Pixels take() { return std::move(out_); }

 private:
  template <class Sum>
  void accumulate(const std::uint8_t* row, std::vector<Sum>& sums);
  template <class Sum>
  void emit_row(std::vector<Sum>& sums);

  std::uint32_t channels_;
  std::vector<std::uint32_t> column_start_;
  std::vector<std::uint32_t> row_start_;
  bool wide_sums_;
  std::vector<std::uint32_t> sums_;
  std::vector<std::uint64_t> wide_;
  std::uint32_t source_row_ = 0;
  std::uint32_t target_row_ = 0;
  Pixels out_;
};

Pixels box_downscale(const Pixels& source, ImageSize target);

}  // namespace pdf_import
