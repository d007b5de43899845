#pragma once
// The text layout model of a PDF, built from its extracted text: one entry
// per page (pages without text stay as empty entries, so page numbers stay
// those of the PDF), blank words and empty lines left out, each word with
// its vertical extent and baseline.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pdf_migration/document_model.hpp"
#include "pdf_migration/long_work.hpp"
#include "pdf_text/text_extractor.hpp"
#include "util/expected.hpp"

namespace pdf_document_model {

// Reads the PDF page by page (only one page's raw text is held at a time),
// checking `cancel` before each page and reporting (pages done, page count)
// after it. Fails with "Failed to open PDF: ...", "Failed to read page
// count: ...", "PDF text extraction cancelled" or "Failed to extract text
// from page N: ...".
util::Expected<pdf_migration::DocumentModel, std::string> extract_document_model(
    std::span<const uint8_t> pdf, const pdf_migration::Progress& progress, const pdf_migration::CancelFlag* cancel);

// The model's word for an extracted one on a 1-based page, or none when its
// text is only white space.
std::optional<pdf_migration::ExtractedWord> model_word(pdf_text::TextWord word, uint32_t page);

}  // namespace pdf_document_model
