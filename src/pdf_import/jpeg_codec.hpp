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

// The error texts are libjpeg's.
util::Expected<JpegHeader, std::string> read_jpeg_header(std::span<const std::uint8_t> jpeg);

// The memory a decode covering the size needs, pixels and libjpeg's own
// buffers together, as far as it can be known from the header.
std::size_t decode_memory_estimate(const JpegHeader& header, std::uint32_t min_width, std::uint32_t min_height);

// Decodes at the smallest of libjpeg's scales (n/8) whose result still
// covers min_width x min_height. An image whose pixels would take more than
// `full_size_limit` bytes at full size is refused before decoding.
util::Expected<Pixels, std::string> decode_jpeg_covering(std::span<const std::uint8_t> jpeg, std::uint32_t min_width,
                                                         std::uint32_t min_height, std::size_t full_size_limit);

// One baseline sequential JPEG: JFIF header with a 1:1 pixel aspect and no
// density unit, the standard tables scaled to `quality`, no chroma
// subsampling, standard Huffman tables, no restart markers.
util::Expected<std::vector<std::uint8_t>, std::string> encode_baseline_jpeg(const Pixels& image, int quality);

}  // namespace pdf_import
