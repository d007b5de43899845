#pragma once
// Whether a PDF carries a usable text layer: pages and words counted by the
// PDF text extractor, and the verdict that tells a scanned script (page
// images without text) from a text PDF.
#include <cstdint>
#include <span>
#include <string>

#include "pdf_import/cancel_flag.hpp"
#include "util/expected.hpp"

namespace pdf_import {

struct PdfTextScan {
  std::uint32_t page_count = 0;
  std::uint32_t pages_with_text = 0;
  std::uint64_t total_words = 0;
  bool is_scanned = false;
  bool operator==(const PdfTextScan&) const = default;
};

// Fewer than 100 words in all, and text on at most half of the pages.
bool looks_scanned(std::uint64_t total_words, std::uint32_t pages_with_text, std::uint32_t page_count);

// Counts page by page; the flag is tested before each page, and a set flag
// ends the scan with "PDF text scan cancelled".
util::Expected<PdfTextScan, std::string> scan_pdf_text(std::span<const std::uint8_t> pdf,
                                                       const CancelFlag* cancel = nullptr);

}  // namespace pdf_import
