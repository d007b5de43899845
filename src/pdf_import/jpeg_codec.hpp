#pragma once
// JPEG reading and writing with libjpeg-turbo, for the images of scanned
// scripts: the header alone, a decode scaled down as far as a target size
// allows, and a baseline re-encode.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/expected.hpp"

namespace pdf_import {

struct ImageDimensions {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct JpegHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool grey = false;         // one channel; every other kind decodes to RGB
  bool progressive = false;  // decoding holds every coefficient of the image
};

// Interleaved 8-bit pixels, one channel (grey) or three (RGB).
struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;
  std::vector<std::uint8_t> data;
};

// Takes a decoded image row by row: its size first, then each row of
// width x channels bytes (one channel for grey, three for RGB).
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void begin(std::uint32_t width, std::uint32_t height, std::uint32_t channels) = 0;
  virtual void row(const std::uint8_t* pixels) = 0;
};

// The error texts are libjpeg's.
util::Expected<JpegHeader, std::string> read_jpeg_header(std::span<const std::uint8_t> jpeg);

// The memory decoding the image into one of the target size takes: the
// target's pixels, a decoded row, and the coefficients libjpeg holds for a
// progressive image, as far as the header tells.
std::size_t decode_memory_estimate(const JpegHeader& header, std::uint32_t target_width, std::uint32_t target_height);

// Decodes at the smallest of libjpeg's scales (n/8) whose result still
// covers min_width x min_height, handing the rows to the sink as they come.
// An image whose pixels would take more than `full_size_limit` bytes at
// full size is refused before decoding. The error is libjpeg's text.
util::Expected<ImageDimensions, std::string> decode_jpeg_rows(std::span<const std::uint8_t> jpeg,
                                                              std::uint32_t min_width, std::uint32_t min_height,
                                                              std::size_t full_size_limit, RowSink& sink);

// The same, kept whole.
util::Expected<Pixels, std::string> decode_jpeg_covering(std::span<const std::uint8_t> jpeg, std::uint32_t min_width,
                                                         std::uint32_t min_height, std::size_t full_size_limit);

// One baseline sequential JPEG: JFIF header with a 1:1 pixel aspect and no
// density unit, the standard tables scaled to `quality`, no chroma
// subsampling, standard Huffman tables, no restart markers.
util::Expected<std::vector<std::uint8_t>, std::string> encode_baseline_jpeg(const Pixels& image, int quality);

}  // namespace pdf_import
