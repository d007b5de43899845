/*
 * Parses a PDF and lists its image streams that are large JPEGs. Each visited stream passes
 * through two filters: its dictionary facts first, then, for those that remain, the stored bytes
 * and the JPEG header. The parsed document goes back with the list, so the caller can go on using
 * it. A parse or visit failure is an error, while cancellation is a normal result with an empty
 * list.
 */
#include "pdf_import/large_images.hpp"

#include <chrono>

#include "logging/log.hpp"
#include "pdf_import/elapsed.hpp"
#include "pdf_import/jpeg_codec.hpp"

namespace pdf_import {
namespace {

const logging::Target log_target("orvelle::pdf_import::large_images");

// From this pixel count on, the encoded length no longer matters.
constexpr std::uint64_t kAlwaysLargePixels = 15'000'000;
constexpr std::uint64_t kLargePixels = 8'000'000;
constexpr std::uint64_t kLargeEncodedBytes = 750'000;

// What the dictionary alone decides: an image of at least 8,000,000 pixels
// in a baseline colour space, one DCT filter, no decode array or masks.
bool may_be_large(const StreamFacts& facts) {
  // The size test is inclusive: 4000x2000 passes, 3000x2500 does not.
  return facts.image && facts.width && facts.height && facts.filter == "/DCTDecode" &&
         (facts.colour_space == "/DeviceGray" || facts.colour_space == "/DeviceRGB") && !facts.decode_or_mask &&
         std::uint64_t{*facts.width} * *facts.height >= kLargePixels;
}

// The data decides the rest: below 15,000,000 pixels it must be long, and
// it must open as a JPEG.
bool data_is_large_jpeg(const StreamFacts& facts, const PdfBytes& data) {
  // Reads the optionals unchecked, so may_be_large must have accepted the facts first. A 4000x3000
  // image with 749,999 bytes is refused here, before its header is opened.
  const std::uint64_t pixels = std::uint64_t{*facts.width} * *facts.height;
  if (pixels < kAlwaysLargePixels && data.size() < kLargeEncodedBytes) return false;
  return static_cast<bool>(read_jpeg_header(data));
}

}  // namespace

util::Expected<ImageInspection, std::string> inspect_large_images(SharedPdf pdf, const CancelFlag* cancel) {
  const auto started = std::chrono::steady_clock::now();
  auto parsed = ParsedPdf::parse(std::move(pdf));
  if (!parsed) return util::unexpected("Unable to inspect PDF: " + parsed.error());
  ImageInspection inspection{std::move(*parsed), {}};
  // Refers to the moved document inside the result; `parsed` has been moved from.
  ParsedPdf& document = inspection.document;
  log_target.debug("[pdf-optimization] PDF parsed in {}; bytes={}, objects={}", elapsed_text(started),
                   document.input_size(), document.plain_object_count());

  const auto scan_started = std::chrono::steady_clock::now();
  auto visited = document.visit_streams([cancel] { return is_cancelled(cancel); },
                                        [&](const StreamFacts& facts) {
                                          if (!may_be_large(facts)) return;
                                          auto data = document.stored_data(facts.object, facts.generation);
                                          // An image whose data cannot be had is passed over and
                                          // the scan goes on.
                                          if (!data || !*data || !data_is_large_jpeg(facts, **data)) return;
                                          inspection.images.push_back(
                                              {facts.object, facts.generation, *facts.width, *facts.height});
                                        });
  if (!visited) return util::unexpected("Unable to inspect PDF: " + visited.error());
  // True means the visit was stopped. The images found so far are dropped, so that a partial list
  // is not taken for a full one.
  if (*visited) {
    log_target.info("[pdf-optimization] Image scan cancelled");
    inspection.images.clear();
    return inspection;
  }
  log_target.debug("[pdf-optimization] Image metadata scan completed in {}; candidates={}",
                   elapsed_text(scan_started), inspection.images.size());
  return inspection;
}

}  // namespace pdf_import
