// Hostile PDFs through what the import dialog runs on every chosen file:
// the text scan and the large-image check. Each must end in a result or an
// error text, never in a crash, a leak, runaway memory or a deep recursion.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "logging/log.hpp"
#include "pdf_import/large_images.hpp"
#include "pdf_import/text_scan.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logging::set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto pdf = std::make_shared<const pdf_import::PdfBytes>(data, data + size);

  auto scan = pdf_import::scan_pdf_text(*pdf);
  if (scan && scan->pages_with_text > scan->page_count) std::abort();

  auto inspection = pdf_import::inspect_large_images(pdf, nullptr);
  if (inspection) {
    for (const auto& image : inspection->images)
      if (std::uint64_t{image.width} * image.height < 8'000'000) std::abort();
  }
  return 0;
}
