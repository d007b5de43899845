#pragma once
// Text of a PDF page by page, as MuPDF's structured text groups it: lines in
// reading order, words (split at white space) with their boxes, and each
// character's baseline, ascent and descent. Coordinates are points with the
// origin at the bottom left of the page and y growing upwards, the space in
// which the pages place cues.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "util/expected.hpp"

namespace pdf_text {

struct CharacterMetrics {
  float baseline = 0;
  float ascent = 0;   // from the baseline up to the top of the glyph, positive
  float descent = 0;  // from the baseline down to the descender, negative
};

struct TextWord {
  std::string text;
  float x = 0, y = 0, width = 0, height = 0;  // y is the lower edge
  std::vector<CharacterMetrics> characters;
};

struct TextLine {
  std::vector<TextWord> words;
};

// One open PDF. It keeps its own copy of the bytes; use it from one thread.
class TextDocument {
 public:
  // Failures carry the extractor's own text.
  static util::Expected<TextDocument, std::string> open(std::span<const uint8_t> bytes);

  TextDocument(TextDocument&&) noexcept;
  TextDocument& operator=(TextDocument&&) noexcept;
  ~TextDocument();

  util::Expected<size_t, std::string> page_count();
  // The text lines of the page at a 0-based index.
  util::Expected<std::vector<TextLine>, std::string> page_lines(size_t index);

 private:
  struct State;
  explicit TextDocument(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace pdf_text
