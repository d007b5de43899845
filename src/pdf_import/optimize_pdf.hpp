#pragma once
// Shrinking the large page images of an imported PDF: each selected image is
// decoded, scaled to fit 1600 x 1600 pixels and re-encoded as a baseline
// JPEG on threads made for this run; the smaller ones are written back into
// their image objects and the PDF is written anew. Every failure keeps the
// input as it was.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pdf_import/cancel_flag.hpp"
#include "pdf_import/import_jobs.hpp"

namespace pdf_import {

inline constexpr std::uint32_t kOptimizedImageBox = 1600;
inline constexpr int kOptimizedJpegQuality = 72;
// Decoded pixels of one image at full size; larger images are refused.
inline constexpr std::size_t kDecodedImageLimit = std::size_t{512} << 20;
// Decoded bytes of all images being worked on at once.
inline constexpr std::size_t kDecodedBytesInFlight = std::size_t{256} << 20;

struct OptimizationHooks {
  const CancelFlag* cancel = nullptr;
  // "Optimizing" with (completed, total): (0, N) first, then once for each
  // image processed, from the worker threads, in the order they finish.
  std::function<void(std::uint64_t completed, std::uint64_t total)> progress;
  // Shows the failure to the user and returns once it is dismissed.
  std::function<void(const std::string& title, const std::string& message)> show_failure;
  unsigned logical_processors = std::thread::hardware_concurrency();
};

struct OptimizationResult {
  std::optional<PdfBytes> rewritten;  // none: the input stays as it is
  std::size_t images_replaced = 0;
  std::optional<std::string> failure;  // what the user was told
};

OptimizationResult optimize_pdf_for_import_blocking(SharedPdf pdf, const OptimizationHooks& hooks);

// A new JPEG is kept when it has fewer pixels than the old image and is at
// most 5 % larger than the old stream.
bool keeps_reencode(std::uint64_t new_pixels, std::uint64_t old_pixels, std::uint64_t new_length,
                    std::uint64_t old_length);

}  // namespace pdf_import
