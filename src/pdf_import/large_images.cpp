#include "pdf_import/large_images.hpp"

#include <chrono>
#include <exception>

#include <qpdf/QPDF.hh>

#include "logging/log.hpp"
#include "pdf_import/elapsed.hpp"
#include "pdf_import/jpeg_codec.hpp"

namespace pdf_import {
namespace {

const logging::Target log_target("orvelle::pdf_import::large_images");

constexpr std::uint64_t kAlwaysLargePixels = 15'000'000;
constexpr std::uint64_t kLargePixels = 8'000'000;
constexpr std::uint64_t kLargeEncodedBytes = 750'000;
constexpr std::size_t kCancelPollEvery = 256;

std::optional<std::uint32_t> pixel_side(QPDFObjectHandle value) {
  if (!value.isInteger()) return std::nullopt;
  const long long side = value.getIntValue();
  if (side < 0 || side > 0xffffffffLL) return std::nullopt;
  return static_cast<std::uint32_t>(side);
}

bool is_baseline_colour_space(QPDFObjectHandle value) {
  return value.isNameAndEquals("/DeviceGray") || value.isNameAndEquals("/DeviceRGB");
}

// The image when the object is one of the large ones.
std::optional<LargeImage> large_image(QPDFObjectHandle object, QPDFObjGen id) {
  if (!object.isStream()) return std::nullopt;
  auto dict = object.getDict();
  if (!dict.getKey("/Subtype").isNameAndEquals("/Image")) return std::nullopt;
  const auto width = pixel_side(dict.getKey("/Width"));
  const auto height = pixel_side(dict.getKey("/Height"));
  if (!width || !height) return std::nullopt;
  if (!dict.getKey("/Filter").isNameAndEquals("/DCTDecode")) return std::nullopt;
  if (!is_baseline_colour_space(dict.getKey("/ColorSpace"))) return std::nullopt;
  if (dict.hasKey("/Decode") || dict.hasKey("/Mask") || dict.hasKey("/SMask")) return std::nullopt;
  const std::uint64_t pixels = std::uint64_t{*width} * *height;
  if (pixels < kLargePixels) return std::nullopt;
  // Only now the data: its length decides between the two sizes, and it
  // must open as a JPEG.
  auto data = object.getRawStreamData();
  if (pixels < kAlwaysLargePixels && data->getSize() < kLargeEncodedBytes) return std::nullopt;
  if (!read_jpeg_header({data->getBuffer(), data->getSize()})) return std::nullopt;
  return LargeImage{static_cast<std::uint32_t>(id.getObj()), static_cast<std::uint16_t>(id.getGen()), *width,
                    *height};
}

// Damaged objects are skipped: they cannot be images worth shrinking.
std::optional<LargeImage> checked_large_image(QPDF& qpdf, QPDFObjGen id) {
  try {
    return large_image(qpdf.getObject(id), id);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

util::Expected<ImageInspection, std::string> inspect_large_images(SharedPdf pdf, const CancelFlag* cancel) {
  const auto started = std::chrono::steady_clock::now();
  const std::size_t input_size = pdf->size();
  auto parsed = ParsedPdf::parse(std::move(pdf));
  if (!parsed) return util::unexpected("Unable to inspect PDF: " + parsed.error());
  ImageInspection inspection{std::move(*parsed), {}};
  QPDF& qpdf = inspection.document.qpdf();
  try {
    // Streams are never inside object streams, so only plain objects count.
    const auto table = qpdf.getXRefTable();
    log_target.debug("[pdf-optimization] PDF parsed in {}; bytes={}, objects={}", elapsed_text(started), input_size,
                     table.size());
    const auto scan_started = std::chrono::steady_clock::now();
    std::size_t visited = 0;
    for (const auto& [id, entry] : table) {
      if (visited++ % kCancelPollEvery == 0 && is_cancelled(cancel)) {
        log_target.info("[pdf-optimization] Image scan cancelled");
        inspection.images.clear();
        return inspection;
      }
      if (entry.getType() != 1 || id.getObj() < 0 || id.getGen() < 0 || id.getGen() > 0xffff) continue;
      if (auto image = checked_large_image(qpdf, id)) inspection.images.push_back(*image);
    }
    log_target.debug("[pdf-optimization] Image metadata scan completed in {}; candidates={}",
                     elapsed_text(scan_started), inspection.images.size());
  } catch (const std::exception& error) {
    return util::unexpected("Unable to inspect PDF: " + std::string(error.what()));
  }
  return inspection;
}

}  // namespace pdf_import
