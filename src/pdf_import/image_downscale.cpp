/*
 * Shrinks 8-bit images by averaging boxes of source pixels. The constructor splits both sides into
 * spans with starts; add_row then adds each source row into one row of sums through accumulate,
 * and once the last source row of a span is in, emit_row writes the means and clears the sums for
 * the next. Rows must come in order from the top, and take is for after the last one.
 * box_downscale runs this over an image already in memory.
 */
#include "pdf_import/image_downscale.hpp"

#include <algorithm>
#include <cmath>

namespace pdf_import {
namespace {

// Where each target column (or row) starts in the source; one more entry
// closes the last.
std::vector<std::uint32_t> starts(std::uint32_t source, std::uint32_t target) {
  std::vector<std::uint32_t> first(std::size_t{target} + 1);
  // 10 source columns on 4 targets start at 0, 2, 5 and 7 and close at 10. The product is taken in
  // 64 bits because it can pass 2^32.
  for (std::uint32_t t = 0; t <= target; ++t) first[t] = static_cast<std::uint32_t>(std::uint64_t{t} * source / target);
  return first;
}

template <std::uint32_t kChannels, class Sum>
void add_pixels(const std::uint8_t* row, const std::vector<std::uint32_t>& column_start, Sum* sum) {
  const std::uint8_t* pixel = row;
  const std::size_t width = column_start.size() - 1;
  for (std::size_t tx = 0; tx < width; ++tx, sum += kChannels) {
    const std::uint8_t* end = row + std::size_t{column_start[tx + 1]} * kChannels;
    for (; pixel < end; pixel += kChannels)
      for (std::uint32_t c = 0; c < kChannels; ++c) sum[c] += pixel[c];
  }
}

}  // namespace

ImageSize fit_within(std::uint32_t width, std::uint32_t height, std::uint32_t box) {
  // Zero sides return here, ahead of the divisions.
  if (width == 0 || height == 0 || (width <= box && height <= box)) return {width, height};
  const double scale = std::min(double(box) / width, double(box) / height);
  auto side = [scale, box](std::uint32_t size) {
    // A 10000 x 1 image in a box of 1000 rounds to a height of 0, which the clamp lifts to 1.
    const auto rounded = static_cast<std::uint32_t>(std::llround(size * scale));
    return std::clamp<std::uint32_t>(rounded, 1, box);
  };
  return {side(width), side(height)};
}

BoxDownscaler::BoxDownscaler(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t channels,
                             ImageSize target)
    : channels_(channels),
      column_start_(starts(source_width, target.width)),
      row_start_(starts(source_height, target.height)),
      out_{target.width, target.height, channels, {}} {
  // 32-bit sums unless one target pixel can gather more than 2^32 / 255
  // samples.
  const std::uint64_t widest = (source_width + target.width - 1) / target.width;
  const std::uint64_t tallest = (source_height + target.height - 1) / target.height;
  wide_sums_ = widest * tallest * 255 >= (std::uint64_t{1} << 32);
  const std::size_t row_samples = std::size_t{target.width} * channels;
  if (wide_sums_) {
    wide_.assign(row_samples, 0);
  } else {
    sums_.assign(row_samples, 0);
  }
  out_.data.resize(row_samples * target.height);
}

template <class Sum>
void BoxDownscaler::accumulate(const std::uint8_t* row, std::vector<Sum>& sums) {
  // Channels must be 1 or 3; whatever is not 1 is read as 3.
  if (channels_ == 1) {
    add_pixels<1>(row, column_start_, sums.data());
  } else {
    add_pixels<3>(row, column_start_, sums.data());
  }
}

template <class Sum>
void BoxDownscaler::emit_row(std::vector<Sum>& sums) {
  const std::uint32_t rows = row_start_[target_row_ + 1] - row_start_[target_row_];
  std::uint8_t* out = out_.data.data() + sums.size() * target_row_;
  const Sum* sum = sums.data();
  for (std::size_t tx = 0; tx + 1 < column_start_.size(); ++tx) {
    // A multiplication instead of a division per sample; a double holds
    // the sums exactly.
    const double inverse = 1.0 / (double(column_start_[tx + 1] - column_start_[tx]) * rows);
    // Adding 0.5 before the cut to an integer rounds: a sum of 10 over 4 pixels gives 2.5, stored
    // as 3.
    for (std::uint32_t c = 0; c < channels_; ++c)
      *out++ = static_cast<std::uint8_t>(double(*sum++) * inverse + 0.5);
  }
  std::fill(sums.begin(), sums.end(), Sum{0});
  ++target_row_;
}

void BoxDownscaler::add_row(const std::uint8_t* row) {
  // Rows beyond the last target row are ignored; without this row_start_ would be read past its
  // end.
  if (target_row_ >= out_.height) return;
  if (wide_sums_) {
    accumulate(row, wide_);
  } else {
    accumulate(row, sums_);
  }
  ++source_row_;
  // Each span holds at least one row because the target is no taller than the source; an empty
  // span would never match here.
  if (source_row_ == row_start_[target_row_ + 1]) {
    if (wide_sums_) {
      emit_row(wide_);
    } else {
      emit_row(sums_);
    }
  }
}

Pixels box_downscale(const Pixels& source, ImageSize target) {
  if (target.width == source.width && target.height == source.height) return source;
  BoxDownscaler scaler(source.width, source.height, source.channels, target);
  const std::size_t stride = std::size_t{source.width} * source.channels;
  for (std::uint32_t y = 0; y < source.height; ++y) scaler.add_row(source.data.data() + stride * y);
  return scaler.take();
}

}  // namespace pdf_import
