/*
 * Aligns the words of two lines by their normalised texts. align normalises each word once, then
 * lets align_sequences compare old and new words by index and fill the map it returns. words_match
 * applies the same test to two raw words, so both answer alike for a given threshold.
 */
#include "pdf_migration/word_alignment.hpp"

#include <string>
#include <vector>

#include "pdf_migration/lcs_table.hpp"
#include "pdf_migration/similarity.hpp"
#include "pdf_migration/text_normalization.hpp"

namespace pdf_migration {
namespace {

bool normalised_words_match(const std::string& a, const std::string& b, float threshold) {
  // Equal texts match whatever the threshold, including two that are empty after normalising. At
  // 0.8, "color" and "colour" match (1 - 1/6 = 0.83), while "cat" and "cut" do not (1 - 1/3 =
  // 0.67).
  return a == b || normalized_line_similarity(a, b) >= threshold;
}

std::vector<std::string> normalised_texts(std::span<const ExtractedWord> words) {
  std::vector<std::string> out;
  out.reserve(words.size());
  for (const ExtractedWord& w : words) out.push_back(normalize(w.text));
  return out;
}

}  // namespace

bool WordAlignmentStrategy::words_match(std::string_view a, std::string_view b) const {
  return normalised_words_match(normalize(a), normalize(b), threshold_);
}

IndexMap WordAlignmentStrategy::align(std::span<const ExtractedWord> old_words,
                                      std::span<const ExtractedWord> new_words) const {
  // Normalising each word once gives the same answers as normalising per
  // comparison.
  const std::vector<std::string> old_texts = normalised_texts(old_words);
  const std::vector<std::string> new_texts = normalised_texts(new_words);
  // Captures the text vectors by reference, so both must live until align_sequences returns; i
  // counts old words and j new ones.
  auto test = [&](size_t i, size_t j) { return normalised_words_match(old_texts[i], new_texts[j], threshold_); };
  PairMatches<decltype(test)> matches{test};
  IndexMap map;
  align_sequences(old_words.size(), new_words.size(), matches, Progress{}, nullptr, LcsLimits{}, map);
  return map;
}

}  // namespace pdf_migration
