/*
 * Runs an import optimisation from end to end: it inspects the PDF for large images, re-encodes
 * them on worker threads, puts the accepted ones back into the parsed document and writes that
 * out. The workers share one Run, whose lock guards reads of the document, whose budget covers
 * decoding memory and whose counter feeds the progress hook. Each image has its own slot in a
 * results vector, and the document is changed only after the pool has returned. A cancel, a failed
 * inspection or no accepted image gives an empty result; later failures go through fail().
 */
#include "pdf_import/optimize_pdf.hpp"

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <variant>

#include <fmt/format.h>

#include "logging/log.hpp"
#include "pdf_import/elapsed.hpp"
#include "pdf_import/image_downscale.hpp"
#include "pdf_import/image_workers.hpp"
#include "pdf_import/jpeg_codec.hpp"
#include "pdf_import/large_images.hpp"

namespace pdf_import {
namespace {

const logging::Target log_target("orvelle::pdf_import::optimize");

// Carries the object's identity along, so that write_back needs the results alone and not the
// image list.
struct OptimizedImage {
  std::uint32_t object = 0;
  std::uint16_t generation = 0;
  std::vector<std::uint8_t> jpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool grey = false;
};

// First alternative of ImageResult, so a slot no worker has filled already means "leave this image
// alone". A string in the slot is an error that fails the whole run.
struct Unchanged {};
using ImageResult = std::variant<Unchanged, OptimizedImage, std::string>;

struct Failure {
  std::string text;
};

std::string object_name(const LargeImage& image) { return fmt::format("({}, {})", image.object, image.generation); }

// What the workers share: the parsed document behind one lock (QPDF is not
// safe for two threads), the budget, the count of images done.
struct Run {
  ParsedPdf& document;
  std::mutex document_lock;
  const OptimizationHooks& hooks;
  DecodedBytesBudget budget{kDecodedBytesInFlight};
  // Atomic because workers count their images without holding document_lock.
  std::atomic<std::uint64_t> completed{0};
  std::uint64_t total = 0;

  bool cancelled() const { return is_cancelled(hooks.cancel); }
};

// Copies the data out under the lock, so that the slow decoding and encoding can run in parallel
// without it.
util::Expected<std::optional<PdfBytes>, std::string> stored_bytes(Run& run, const LargeImage& image) {
  std::lock_guard hold(run.document_lock);
  return run.document.stored_data(image.object, image.generation);
}

// Decoded rows go straight into the downscale, so the full decoded image is
// never held.
class DownscaleRows final : public RowSink {
 public:
  explicit DownscaleRows(ImageSize target) : target_(target) {}
  // The scaler needs the decoded size, which is known only here, hence the optional. row() and
  // take() use it unchecked, so begin() must have run before them.
  void begin(std::uint32_t width, std::uint32_t height, std::uint32_t channels) override {
    scaler_.emplace(width, height, channels, target_);
  }
  void row(const std::uint8_t* pixels) override { scaler_->add_row(pixels); }
  Pixels take() { return scaler_->take(); }

 private:
  ImageSize target_;
  std::optional<BoxDownscaler> scaler_;
};

ImageResult reencode(Run& run, const LargeImage& image, std::span<const std::uint8_t> old_bytes) {
  const auto header = read_jpeg_header(old_bytes);
  if (!header) return "Unable to decode embedded PDF image: " + header.error();
  const ImageSize target = fit_within(header->width, header->height, kOptimizedImageBox);
  // Acquired before any pixel is decoded and held until the function returns, so the estimate
  // covers scaling and encoding too.
  auto lease = run.budget.acquire(decode_memory_estimate(*header, target.width, target.height));
  DownscaleRows rows(target);
  auto decoded = decode_jpeg_rows(old_bytes, target.width, target.height, kDecodedImageLimit, rows);
  if (!decoded) return "Unable to decode embedded PDF image: " + decoded.error();
  // Saves the encoding step after a cancel; the result would be dropped anyway.
  if (run.cancelled()) return Unchanged{};
  const Pixels scaled = rows.take();
  auto encoded = encode_baseline_jpeg(scaled, kOptimizedJpegQuality);
  if (!encoded) return "Unable to encode optimized PDF image: " + encoded.error();
  return OptimizedImage{image.object, image.generation, std::move(*encoded), scaled.width, scaled.height,
                        scaled.channels == 1};
}

// Runs on a worker thread. Unchanged stands for a cancel, an object that is no stream or a
// re-encode not worth keeping; only real errors answer a string.
ImageResult process_image(Run& run, const LargeImage& image) {
  if (run.cancelled()) return Unchanged{};
  auto stored = stored_bytes(run, image);
  if (!stored) return "Unable to decode embedded PDF image: " + stored.error();
  if (!*stored) return Unchanged{};
  std::optional<PdfBytes> old_data = std::move(*stored);
  const auto started = std::chrono::steady_clock::now();
  const std::uint64_t old_length = old_data->size();
  log_target.debug("[pdf-optimization] Optimizing image {}: {}x{}, {} bytes", object_name(image), image.width,
                   image.height, old_length);

  ImageResult result;
  // Turns an exception such as std::bad_alloc into this image's error text, so that it does not
  // leave the worker's function.
  try {
    result = reencode(run, image, *old_data);
  } catch (const std::exception& error) {
    return "Unable to decode embedded PDF image: " + std::string(error.what());
  }
  // Frees the stored bytes as soon as they are decoded; the size test below needs only old_length.
  old_data.reset();
  auto* optimized = std::get_if<OptimizedImage>(&result);
  if (!optimized) return result;
  if (run.cancelled()) return Unchanged{};

  // Widening one side before multiplying keeps the product from wrapping: 70000 x 70000 is
  // 4,900,000,000, more than 32 bits hold.
  const bool keep = keeps_reencode(std::uint64_t{optimized->width} * optimized->height,
                                   std::uint64_t{image.width} * image.height, optimized->jpeg.size(), old_length);
  // Counts successful re-encodes, kept or not; errors and cancels do not advance it. fetch_add
  // answers the old value, so the first image done reports 1.
  const std::uint64_t done = run.completed.fetch_add(1) + 1;
  if (run.hooks.progress) run.hooks.progress(done, run.total);
  if (!keep) {
    log_target.debug("[pdf-optimization] Image {} skipped; downsampling or size increase exceeded limits in {}",
                     object_name(image), elapsed_text(started));
    return Unchanged{};
  }
  log_target.debug("[pdf-optimization] Image {} optimized: {} -> {} bytes in {}", object_name(image), old_length,
                   optimized->jpeg.size(), elapsed_text(started));
  return result;
}

// Writes the kept images into their objects; the first error among the
// results (in list order) ends the run. Answers how many were replaced. The
// results keep owning the new bytes until the document is written.
std::variant<std::size_t, Failure> write_back(ParsedPdf& document, const std::vector<ImageResult>& results) {
  std::size_t replaced = 0;
  for (const auto& result : results) {
    // Images replaced before the error stay changed in the parsed document, which does no harm to
    // the input because the caller then returns without writing.
    if (auto* error = std::get_if<std::string>(&result)) return Failure{*error};
    auto* image = std::get_if<OptimizedImage>(&result);
    if (image && document.replace_with_jpeg(image->object, image->generation, image->jpeg, image->width,
                                            image->height, image->grey))
      ++replaced;
  }
  return replaced;
}

// The result carries the bare error text, while the dialog wraps it in a sentence. Without a
// show_failure hook the error is only logged and returned.
OptimizationResult fail(const OptimizationHooks& hooks, const std::string& error) {
  log_target.error("[pdf-optimization] Import optimization failed: {}", error);
  if (hooks.show_failure)
    hooks.show_failure("PDF Optimization Failed",
                       "The PDF could not be optimized: " + error + "\n\nThe original PDF will be used.");
  return {std::nullopt, 0, error};
}

}  // namespace

// The pixel count must really drop: an image re-encoded at its old size is refused however short
// the JPEG is. Cross-multiplying avoids rounding: for an old length of 200,000 bytes, 210,000 is
// kept (21,000,000 on both sides) and 210,001 is not.
bool keeps_reencode(std::uint64_t new_pixels, std::uint64_t old_pixels, std::uint64_t new_length,
                    std::uint64_t old_length) {
  if (new_pixels >= old_pixels) return false;
  // Both lengths are at most the size of a PDF in memory, far below the
  // point where multiplying by 105 could overflow.
  return static_cast<unsigned __int128>(new_length) * 100 <= static_cast<unsigned __int128>(old_length) * 105;
}

OptimizationResult optimize_pdf_for_import_blocking(SharedPdf pdf, const OptimizationHooks& hooks) {
  auto inspection = inspect_large_images(std::move(pdf), hooks.cancel);
  // Unlike the later failures, this one is logged but neither shown to the user nor put in the
  // result.
  if (!inspection) {
    log_target.error("[pdf-optimization] Import optimization inspection failed: {}", inspection.error());
    return {};
  }
  const auto& images = inspection->images;
  // Returns ahead of the first progress call, so a PDF without large images reports no progress at
  // all.
  if (is_cancelled(hooks.cancel) || images.empty()) return {};
  if (hooks.progress) hooks.progress(0, images.size());

  const unsigned threads = image_worker_count(hooks.logical_processors);
  log_target.debug("[pdf-optimization] Starting image worker pool with {} threads (available logical cores={})",
                   threads, hooks.logical_processors);
  // Run holds references to the inspected document and the hooks, so both must outlive it. The
  // empty braces make the mutex in place, as it cannot be moved.
  Run run{inspection->document, {}, hooks};
  run.total = images.size();
  // Sized before the threads start, so workers write separate elements without a lock and the
  // order stays that of the image list.
  std::vector<ImageResult> results(images.size());
  auto pool_failed = run_on_worker_threads(threads, images.size(),
                                           [&](std::size_t i) { results[i] = process_image(run, images[i]); });
  if (pool_failed) return fail(hooks, "Unable to start image worker threads: " + *pool_failed);
  // Comes before write_back, so a cancel outranks any error the workers left and no failure is
  // shown.
  if (run.cancelled()) return {};

  std::size_t replaced = 0;
  try {
    auto written = write_back(run.document, results);
    if (auto* failure = std::get_if<Failure>(&written)) return fail(hooks, failure->text);
    replaced = std::get<std::size_t>(written);
  } catch (const std::exception& error) {
    return fail(hooks, "Unable to save optimized PDF: " + std::string(error.what()));
  }
  if (replaced == 0) {
    log_target.info("[pdf-optimization] No candidates produced a smaller re-encode; keeping original PDF");
    return {};
  }
  auto output = inspection->document.write();
  if (!output) return fail(hooks, "Unable to save optimized PDF: " + output.error());
  log_target.info("[pdf-optimization] Saved optimized PDF: output bytes={}, images optimized={}", output->size(),
                  replaced);
  return {std::move(*output), replaced, std::nullopt};
}

}  // namespace pdf_import
