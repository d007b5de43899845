#include "pdf_text/pdf_document_model.hpp"

#include <cmath>

#include "util/utf8.hpp"

namespace pdf_document_model {

using pdf_migration::DocumentModel;
using pdf_migration::ExtractedLine;
using pdf_migration::ExtractedWord;

std::optional<ExtractedWord> model_word(pdf_text::TextWord word, uint32_t page) {
  if (util::is_blank(word.text)) return std::nullopt;
  // The extent of the glyphs (fmin and fmax pass over sums that are not
  // numbers); the box when no glyph gives a finite one.
  float low = INFINITY, high = -INFINITY;
  for (const pdf_text::CharacterMetrics& c : word.characters) {
    low = std::fmin(low, c.baseline + c.descent);
    high = std::fmax(high, c.baseline + c.ascent);
  }
  ExtractedWord out;
  out.page = page;
  out.x = word.x;
  out.x2 = word.x + word.width;
  out.y = std::isinf(low) ? word.y : low;
  out.y2 = std::isinf(high) ? word.y + word.height : high;
  out.baselineY = word.characters.empty() ? word.y + 0.5f * word.height : word.characters.front().baseline;
  out.text = std::move(word.text);
  return out;
}

util::Expected<DocumentModel, std::string> extract_document_model(std::span<const uint8_t> pdf,
                                                                  const pdf_migration::Progress& progress,
                                                                  const pdf_migration::CancelFlag* cancel) {
  auto document = pdf_text::TextDocument::open(pdf);
  if (!document) return util::unexpected("Failed to open PDF: " + document.error());
  auto count = document->page_count();
  if (!count) return util::unexpected("Failed to read page count: " + count.error());
  // No reserve: the count comes from the file's page tree, which can claim
  // billions of pages; pages are added only as each one really loads.
  DocumentModel model;
  for (size_t i = 0; i < *count; ++i) {
    if (pdf_migration::is_cancelled(cancel)) return util::unexpected(std::string("PDF text extraction cancelled"));
    auto lines = document->page_lines(i);
    if (!lines) {
      return util::unexpected("Failed to extract text from page " + std::to_string(i + 1) + ": " + lines.error());
    }
    const auto page_number = static_cast<uint32_t>(i + 1);
    auto& page_lines = model.pages.emplace_back().lines;
    for (pdf_text::TextLine& line : *lines) {
      ExtractedLine kept{page_number, {}};
      for (pdf_text::TextWord& word : line.words) {
        if (auto w = model_word(std::move(word), page_number)) kept.words.push_back(std::move(*w));
      }
      if (!kept.words.empty()) page_lines.push_back(std::move(kept));
    }
    pdf_migration::report(progress, i + 1, *count);
  }
  return model;
}

}  // namespace pdf_document_model
