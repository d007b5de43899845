#pragma once
// Which word of an old line became which word of its new line: the same
// longest-common-subsequence alignment as for lines, over word texts, where
// two words match when they are equal after normalising or at least
// `threshold` similar.
#include <span>
#include <string_view>

#include "pdf_migration/document_model.hpp"
#include "pdf_migration/index_map.hpp"

namespace pdf_migration {

class WordAlignmentStrategy {
 public:
  explicit WordAlignmentStrategy(float threshold) : threshold_(threshold) {}

  bool words_match(std::string_view a, std::string_view b) const;

  // No progress and no cancel: lines are short. Words too many to align in
  // bounded memory (a hostile page of one endless line) align to nothing.
  IndexMap align(std::span<const ExtractedWord> old_words, std::span<const ExtractedWord> new_words) const;

  float threshold() const { return threshold_; }

 private:
  float threshold_;
};

inline constexpr float default_word_threshold = 0.8f;

}  // namespace pdf_migration
