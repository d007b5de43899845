#pragma once
// The text layout of a script PDF as the cue-position migration sees it:
// pages of text lines in reading order, lines of words with their boxes and
// baselines. Coordinates are PDF points with y growing upwards, in the page
// space of the cue positions; page numbers count from 1.
#include <cstdint>
#include <string>
#include <vector>

#include "file_struct/json_io/record.hpp"

namespace pdf_migration {

namespace json_io = file_struct::json_io;

struct ExtractedWord {
  std::string text;  // as the extractor gave it, white space included
  uint32_t page = 0;
  float x = 0;          // left edge
  float y = 0;          // lowest descender
  float x2 = 0;         // right edge
  float y2 = 0;         // highest ascender
  float baselineY = 0;  // baseline of the first character
  bool operator==(const ExtractedWord&) const = default;
};

struct ExtractedLine {
  uint32_t page = 0;
  std::vector<ExtractedWord> words;
  bool operator==(const ExtractedLine&) const = default;

  // The words' texts joined by single spaces, nothing trimmed or collapsed.
  std::string text() const;
};

struct PageModel {
  std::vector<ExtractedLine> lines;
  bool operator==(const PageModel&) const = default;
};

struct DocumentModel {
  std::vector<PageModel> pages;
  bool operator==(const DocumentModel&) const = default;

  // Every line with at least one word, page after page in stored order: the
  // positions in this list are the line indices alignment works with.
  std::vector<const ExtractedLine*> lines() const;
  // The same lines moved out of the model.
  std::vector<ExtractedLine> take_lines() &&;
};

const json_io::Record<ExtractedWord>& describe(json_io::Type<ExtractedWord>);
const json_io::Record<ExtractedLine>& describe(json_io::Type<ExtractedLine>);
const json_io::Record<PageModel>& describe(json_io::Type<PageModel>);
const json_io::Record<DocumentModel>& describe(json_io::Type<DocumentModel>);

}  // namespace pdf_migration
