#pragma once
// Finding the oversized page images a scanned script carries: image objects
// in baseline colour spaces whose JPEG data is large for what a script page
// needs. Only dictionaries and JPEG headers are read, never pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "pdf_import/cancel_flag.hpp"
#include "pdf_import/qpdf_document.hpp"

namespace pdf_import {

struct LargeImage {
  std::uint32_t object = 0;
  std::uint16_t generation = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const LargeImage&) const = default;
};

struct ImageInspection {
  ParsedPdf document;
  std::vector<LargeImage> images;  // by object number, then generation
};

// Image objects with /Filter /DCTDecode (one name), /ColorSpace /DeviceGray
// or /DeviceRGB, no /Decode, /Mask or /SMask, data that opens as a JPEG, and
// more than 14,999,999 pixels, or at least 8,000,000 pixels in at least
// 750,000 bytes. A set flag (tested every 256 objects) ends the visit with
// no images. The error is "Unable to inspect PDF: " and the reader's text.
util::Expected<ImageInspection, std::string> inspect_large_images(SharedPdf pdf, const CancelFlag* cancel);

}  // namespace pdf_import
