// Normalisation, similarity and the line and word aligners.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout_notation.hpp"
#include "pdf_migration/alignment.hpp"
#include "pdf_migration/similarity.hpp"
#include "pdf_migration/text_normalization.hpp"
#include "pdf_migration/word_alignment.hpp"
#include "util/utf8.hpp"

namespace {

using namespace pdf_migration;
using Pairs = std::vector<std::pair<size_t, size_t>>;

TEST(Normalize, CollapsesUnicodeWhiteSpaceAndFoldsCaseByTheFullMapping) {
  const std::pair<std::string, std::string> cases[] = {
      {"Enter the GUARD.", "enter the guard."},
      {"  enter  the\tguard.\n", "enter the guard."},
      {"\u00A0x\u2003\u2003y\u3000", "x y"},    // no-break, em and ideographic spaces
      {"x\u200By", "x\u200By"},                 // a zero-width space is not white space
      {"\u00C0\u00C9\u0130", "\u00E0\u00E9i\u0307"},  // İ lowers to two code points
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // word-final sigma
      {"\u03A3\u0391 \u0391\u03A3'", "\u03C3\u03B1 \u03B1\u03C2'"},  // an apostrophe is case-ignorable
      {"\u03A3", "\u03C3"},                     // alone it is not final
      {"\xFF A\xC3", "\xFF a\xC3"},             // bytes that are not UTF-8 stay
      {" \t\u2028 ", ""},
  };
  for (const auto& [text, normalised] : cases) EXPECT_EQ(normalize(text), normalised) << text;
  EXPECT_TRUE(util::is_blank(" \u3000\t"));  // the same table decides white space everywhere
  EXPECT_FALSE(util::is_blank(" Exeunt"));
  EXPECT_TRUE(util::is_blank(""));
}

TEST(Similarity, IsOneMinusTheByteEditDistanceOverTheLongerLength) {
  EXPECT_EQ(normalized_line_similarity("to be or not to be", "to be, or not to be"), 1.0f - 1.0f / 19.0f);
  EXPECT_EQ(word_similarity("na\u00EFve", "NAIVE"), 1.0f - 2.0f / 6.0f);  // ï is two bytes
  EXPECT_EQ(normalized_line_similarity("abcdefghij", "abXdefghYj"), 0.8f);
  EXPECT_EQ(normalized_line_similarity("same", "same"), 1.0f);
  EXPECT_EQ(byte_edit_distance("kitten", "sitting"), 3u);
  EXPECT_EQ(byte_edit_distance("", "abc"), 3u);
}

TEST(Similarity, TheBoundedDistanceTestAgreesWithTheFullDistance) {
  std::mt19937 random(7);
  auto text = [&] {
    std::string s(random() % 14, 'a');
    for (char& c : s) c = "abc "[random() % 4];
    return s;
  };
  for (int round = 0; round < 4000; ++round) {
    const std::string a = text(), b = text();
    const size_t limit = random() % 8;
    EXPECT_EQ(byte_edit_distance_at_most(a, b, limit), byte_edit_distance(a, b) <= limit) << a << " | " << b;
  }
}

// Lines of one word each are enough for the aligner.
std::vector<ExtractedLine> lines_of(const std::vector<std::string>& texts) {
  std::vector<ExtractedLine> lines;
  for (const std::string& t : texts) lines.push_back({1, {ExtractedWord{t, 1, 0, 0, 1, 1, 0}}});
  return lines;
}

std::vector<const ExtractedLine*> refs(const std::vector<ExtractedLine>& lines) {
  std::vector<const ExtractedLine*> out;
  for (const ExtractedLine& l : lines) out.push_back(&l);
  return out;
}

Pairs align_lines(const std::vector<std::string>& old_texts, const std::vector<std::string>& new_texts,
                  bool fuzzy = true, LcsLimits limits = {}) {
  const auto old_lines = lines_of(old_texts), new_lines = lines_of(new_texts);
  auto map = SequenceLineAlignmentStrategy(fuzzy, limits).align(refs(old_lines), refs(new_lines), {}, nullptr);
  EXPECT_TRUE(map) << map.error();
  return map ? map->pairs() : Pairs{};
}

TEST(LineAlignment, FollowsTheLongestCommonSubsequenceAndSkipsTheOldLineOnATie) {
  EXPECT_EQ(align_lines({"Enter the GUARD."}, {"enter  the guard."}), (Pairs{{0, 0}}));
  EXPECT_EQ(align_lines({"A", "B", "C"}, {"A", "C"}), (Pairs{{0, 0}, {2, 1}}));
  EXPECT_EQ(align_lines({"A", "B"}, {"B", "A"}), (Pairs{{1, 0}}));
  EXPECT_EQ(align_lines({"X", "Y"}, {"Y", "X", "Y"}), (Pairs{{0, 1}, {1, 2}}));
  EXPECT_EQ(align_lines({}, {"A"}), Pairs{});
}

TEST(LineAlignment, FuzzyMatchingTakesLinesFromNinetyPercentSimilar) {
  EXPECT_EQ(align_lines({"To be or not to be"}, {"To be, or not to be"}), (Pairs{{0, 0}}));
  EXPECT_EQ(align_lines({"To be or not to be"}, {"To be, or not to be"}, false), Pairs{});
  EXPECT_EQ(align_lines({"abcdefghij"}, {"abXdefghYj"}), Pairs{});  // 0.8
  WordAlignmentStrategy words(default_word_threshold);
  EXPECT_TRUE(words.words_match("abcdefghij", "abXdefghYj"));
  EXPECT_TRUE(words.words_match("GUARD", "guard"));
  EXPECT_FALSE(words.words_match("na\u00EFve", "naive"));
}

TEST(LineAlignment, ReportsEveryRowAndStopsAtACancelBeforeAnyRow) {
  const auto old_lines = lines_of({"A", "B", "C"}), new_lines = lines_of({"A", "C"});
  const SequenceLineAlignmentStrategy aligner(true);
  Pairs calls;
  auto map = aligner.align(refs(old_lines), refs(new_lines), [&](size_t d, size_t t) { calls.emplace_back(d, t); },
                           nullptr);
  EXPECT_EQ(calls, (Pairs{{1, 3}, {2, 3}, {3, 3}}));

  calls.clear();
  CancelFlag cancel{true};
  map = aligner.align(refs(old_lines), refs(new_lines), [&](size_t d, size_t t) { calls.emplace_back(d, t); }, &cancel);
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->empty());
  EXPECT_TRUE(calls.empty());

  const auto one = lines_of({"A"});
  calls.clear();
  aligner.align(refs(one), refs(one), [&](size_t d, size_t t) { calls.emplace_back(d, t); }, nullptr);
  EXPECT_EQ(calls, (Pairs{{1, 1}}));
}

// Scripts too long for one table are aligned in strips with the same result.
TEST(LineAlignment, InPiecesGivesTheWholeTablesPairs) {
  std::mt19937 random(11);
  const std::vector<std::string> vocabulary = {"HAMLET.", "HORATIO.", "Enter the GUARD.", "Enter the GUARDS.",
                                               "To be or not to be", "To be, or not to be", "Exeunt.", "A"};
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> a(random() % 90), b(random() % 90);
    for (auto& t : a) t = vocabulary[random() % vocabulary.size()];
    for (auto& t : b) t = vocabulary[random() % vocabulary.size()];
    const LcsLimits pieces{0, std::size_t{1} << 30};
    Pairs calls;
    const auto old_lines = lines_of(a), new_lines = lines_of(b);
    auto map = SequenceLineAlignmentStrategy(true, pieces)
                   .align(refs(old_lines), refs(new_lines), [&](size_t d, size_t t) { calls.emplace_back(d, t); },
                          nullptr);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->pairs(), align_lines(a, b)) << "round " << round;
    if (!a.empty() && !b.empty()) {
      for (size_t k = 1; k < calls.size(); ++k) EXPECT_LE(calls[k - 1].first, calls[k].first);
      EXPECT_EQ(calls.back(), std::make_pair(2 * a.size(), 2 * a.size()));
    }
  }
}

// The aligner's shortcuts (lines of nearby length only, bounds before the
// distance, rows kept between passes) decide exactly as the definition.
TEST(LineAlignment, MatchesLinesExactlyAsTheSimilarityDefinitionSays) {
  std::mt19937 random(23);
  auto edited = [&](std::string s) {
    for (int k = static_cast<int>(random() % 9); k > 0; --k) {
      const size_t at = s.empty() ? 0 : random() % s.size();
      switch (random() % 3) {
        case 0: s.insert(at, 1, "abe "[random() % 4]); break;
        case 1: if (!s.empty()) s.erase(at, 1); break;
        default: if (!s.empty()) s[at] = "xyE"[random() % 3];
      }
    }
    return s;
  };
  std::vector<std::string> bases;
  for (int k = 0; k < 12; ++k) {
    std::string s(4 + random() % 60, 'a');
    for (char& c : s) c = "abcdefgh "[random() % 9];
    bases.push_back(s);
  }
  size_t fuzzy_pairs = 0;
  for (int round = 0; round < 8; ++round) {
    std::vector<std::string> a(30 + random() % 30), b(30 + random() % 30);
    for (auto& t : a) t = edited(bases[random() % bases.size()]);
    for (auto& t : b) t = edited(bases[random() % bases.size()]);
    std::vector<std::string> na, nb;
    for (const auto& t : a) na.push_back(normalize(t));
    for (const auto& t : b) nb.push_back(normalize(t));
    auto by_definition = [&](size_t i, size_t j) {
      const bool similar = normalized_line_similarity(na[i], nb[j]) >= 0.9f;
      fuzzy_pairs += similar && na[i] != nb[j];
      return similar;
    };
    PairMatches<decltype(by_definition)> matches{by_definition};
    IndexMap expected;
    align_sequences(a.size(), b.size(), matches, {}, nullptr, LcsLimits{}, expected);
    EXPECT_EQ(align_lines(a, b), expected.pairs()) << "round " << round;
    EXPECT_EQ(align_lines(a, b, true, LcsLimits{0, std::size_t{1} << 30}), expected.pairs()) << "round " << round;
  }
  EXPECT_GT(fuzzy_pairs, 100u);  // the cases exercise similar, not only equal, lines
}

TEST(LineAlignment, RefusesInputTooLongForItsMemoryWithAMessage) {
  const auto lines = lines_of(std::vector<std::string>(50, "A"));
  auto map = SequenceLineAlignmentStrategy(true, LcsLimits{0, 64}).align(refs(lines), refs(lines), {}, nullptr);
  ASSERT_FALSE(map);
  EXPECT_EQ(map.error(),
            "The scripts are too long to carry the cue positions over: 50 and 50 text lines would need more memory "
            "than the alignment may use");
}

TEST(WordAlignment, AlignsWordsOfTwoLinesLikeLines) {
  const auto old_line = layout_notation::expand({{"pages", {{"To be or not to be"}}}}).pages[0].lines[0];
  const auto new_line = layout_notation::expand({{"pages", {{"To be, or not to be"}}}}).pages[0].lines[0];
  const IndexMap map = WordAlignmentStrategy(default_word_threshold).align(old_line.words, new_line.words);
  EXPECT_EQ(map.pairs(), (Pairs{{0, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
  EXPECT_TRUE(WordAlignmentStrategy(0.8f).align({}, new_line.words).empty());
}

}  // namespace
