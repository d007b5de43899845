#include "pdf_import/image_downscale.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pdf_import {
namespace {

// For each source column (or row), the target column (or row) it falls into;
// `counts` gets how many sources each target takes.
std::vector<std::uint32_t> bins(std::uint32_t source, std::uint32_t target, std::vector<std::uint32_t>& counts) {
  std::vector<std::uint32_t> bin(source);
  counts.assign(target, 0);
  for (std::uint32_t t = 0; t < target; ++t) {
    const auto first = static_cast<std::uint32_t>(std::uint64_t{t} * source / target);
    const auto end = static_cast<std::uint32_t>(std::uint64_t{t + 1} * source / target);
    for (std::uint32_t s = first; s < end; ++s) bin[s] = t;
    counts[t] = end - first;
  }
  return bin;
}

}  // namespace

ImageSize fit_within(std::uint32_t width, std::uint32_t height, std::uint32_t box) {
  if (width == 0 || height == 0 || (width <= box && height <= box)) return {width, height};
  const double scale = std::min(double(box) / width, double(box) / height);
  auto side = [scale, box](std::uint32_t size) {
    const auto rounded = static_cast<std::uint32_t>(std::llround(size * scale));
    return std::clamp<std::uint32_t>(rounded, 1, box);
  };
  return {side(width), side(height)};
}

Pixels box_downscale(const Pixels& source, ImageSize target) {
  const std::uint32_t channels = source.channels;
  if (target.width == source.width && target.height == source.height) return source;
  std::vector<std::uint32_t> column_counts, row_counts;
  const auto column_bin = bins(source.width, target.width, column_counts);
  const auto row_bin = bins(source.height, target.height, row_counts);

  Pixels out{target.width, target.height, channels, {}};
  out.data.resize(std::size_t{target.width} * target.height * channels);
  std::vector<std::uint64_t> sums(std::size_t{target.width} * channels);
  const std::size_t source_stride = std::size_t{source.width} * channels;
  std::uint32_t y = 0;
  for (std::uint32_t ty = 0; ty < target.height; ++ty) {
    std::fill(sums.begin(), sums.end(), 0);
    for (; y < source.height && row_bin[y] == ty; ++y) {
      const std::uint8_t* row = source.data.data() + source_stride * y;
      for (std::uint32_t x = 0; x < source.width; ++x) {
        std::uint64_t* sum = sums.data() + std::size_t{column_bin[x]} * channels;
        for (std::uint32_t c = 0; c < channels; ++c) sum[c] += row[std::size_t{x} * channels + c];
      }
    }
    std::uint8_t* out_row = out.data.data() + std::size_t{target.width} * channels * ty;
    for (std::uint32_t tx = 0; tx < target.width; ++tx) {
      const std::uint64_t area = std::uint64_t{column_counts[tx]} * row_counts[ty];
      for (std::uint32_t c = 0; c < channels; ++c) {
        const std::size_t i = std::size_t{tx} * channels + c;
        out_row[i] = static_cast<std::uint8_t>((sums[i] + area / 2) / area);
      }
    }
  }
  return out;
}

}  // namespace pdf_import
