// Hostile PDFs through the text extraction that builds the migration's
// layouts: a model or a failure message, never a crash or runaway memory;
// a model keeps one entry per page and no blank word.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "pdf_text/pdf_document_model.hpp"
#include "util/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto model = pdf_document_model::extract_document_model(std::span(data, size), {}, nullptr);
  if (!model) return 0;
  for (size_t p = 0; p < model->pages.size(); ++p) {
    for (const auto& line : model->pages[p].lines) {
      if (line.words.empty() || line.page != p + 1) std::abort();
      for (const auto& word : line.words) {
        if (util::is_blank(word.text) || !util::is_valid_utf8(word.text)) std::abort();
      }
    }
  }
  return 0;
}
