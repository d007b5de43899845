/*
 * Opens the PDF with MuPDF, counts the words in each page's text lines and derives the scanned
 * verdict from the totals. The scan is all or nothing: a cancel or one unreadable page returns an
 * error and drops the counts so far.
 */
#include "pdf_import/text_scan.hpp"

#include <fmt/format.h>

#include "pdf_import/mupdf_pdf.hpp"
#include "util/utf8.hpp"

namespace pdf_import {
namespace {

// A word is a run of characters without white space inside one text line.
std::uint64_t count_words(const std::vector<std::vector<int>>& lines) {
  std::uint64_t words = 0;
  for (const auto& line : lines) {
    // Reset for each line, so a line end also ends a word.
    bool in_word = false;
    for (int c : line) {
      // Negative values are tested before the cast and count as part of a word.
      const bool blank = c >= 0 && util::is_white_space(static_cast<char32_t>(c));
      if (!blank && !in_word) ++words;
      in_word = !blank;
    }
  }
  return words;
}

}  // namespace

bool looks_scanned(std::uint64_t total_words, std::uint32_t pages_with_text, std::uint32_t page_count) {
  // Doubling in 64 bits avoids rounding and overflow: with 5 pages, 2 with text pass (4 <= 5) and
  // 3 do not (6 > 5).
  return total_words < 100 && std::uint64_t{2} * pages_with_text <= page_count;
}

util::Expected<PdfTextScan, std::string> scan_pdf_text(std::span<const std::uint8_t> pdf, const CancelFlag* cancel) {
  auto document = MupdfPdf::open(pdf);
  if (!document) return util::unexpected("Failed to open PDF: " + document.error());
  auto pages = document->page_count();
  if (!pages) return util::unexpected("Failed to read page count: " + pages.error());

  PdfTextScan scan;
  scan.page_count = *pages;
  for (std::uint32_t index = 0; index < scan.page_count; ++index) {
    if (is_cancelled(cancel)) return util::unexpected(std::string("PDF text scan cancelled"));
    auto lines = document->page_text_lines(index);
    if (!lines) return util::unexpected(fmt::format("Failed to extract text from page {}: {}", index + 1, lines.error()));
    const std::uint64_t words = count_words(*lines);
    scan.total_words += words;
    if (words > 0) ++scan.pages_with_text;
  }
  scan.is_scanned = looks_scanned(scan.total_words, scan.pages_with_text, scan.page_count);
  return scan;
}

}  // namespace pdf_import
