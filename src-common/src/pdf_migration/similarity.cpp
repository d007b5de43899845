/*
 * Scores how alike two texts are by the single-byte insertions, deletions and substitutions that
 * turn one into the other. The full distance is divided by the longer length to give a similarity
 * between 0 and 1; words are normalized before that, lines are compared as given. The bounded test
 * only says whether the distance stays within a limit, which lets it skip cells and stop early.
 */
#include "pdf_migration/similarity.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "pdf_migration/text_normalization.hpp"

namespace pdf_migration {

size_t byte_edit_distance(std::string_view a, std::string_view b) {
  const std::string_view& longer = a.size() >= b.size() ? a : b;
  const std::string_view& shorter = a.size() >= b.size() ? b : a;
  std::vector<size_t> previous(shorter.size() + 1), current(shorter.size() + 1);
  for (size_t j = 0; j <= shorter.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= longer.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= shorter.size(); ++j) {
      const size_t substitution = previous[j - 1] + (longer[i - 1] == shorter[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    std::swap(previous, current);
  }
  return previous[shorter.size()];
}

bool byte_edit_distance_at_most(std::string_view a, std::string_view b, size_t limit) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.size() - b.size() > limit) return false;
  // The distance never exceeds the longer length. Returning here also keeps limit + 1 from
  // wrapping.
  if (limit >= a.size()) return true;
  // Only cells within `limit` of the diagonal can stay within the limit;
  // every other cell counts as limit + 1. Each row writes its band and the
  // cells just outside it, which are all the next row reads.
  const size_t over = limit + 1;
  const size_t n = a.size(), m = b.size();
  std::vector<size_t> previous(m + 2, over), current(m + 2, over);
  for (size_t j = 0; j <= std::min(m, limit); ++j) previous[j] = j;
  for (size_t i = 1; i <= n; ++i) {
    // With limit 2, row 5 covers columns 3 to 7, cut off at m.
    const size_t from = i > limit ? i - limit : 1;
    const size_t to = std::min(m, i + limit);
    current[from - 1] = from == 1 ? std::min(i, over) : over;
    size_t row_best = current[from - 1];
    for (size_t j = from; j <= to; ++j) {
      const size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      const size_t value = std::min({previous[j] + 1, current[j - 1] + 1, substitution, over});
      current[j] = value;
      row_best = std::min(row_best, value);
    }
    // The swapped buffer holds older values, so this edge must be reset; at to = m it needs the
    // extra slot.
    current[to + 1] = over;
    // Row minimums never decrease, so later rows cannot recover.
    if (row_best > limit) return false;
    std::swap(previous, current);
  }
  return previous[m] <= limit;
}

float similarity_of(size_t distance, size_t longer_length) {
  return 1.0f - static_cast<float>(distance) / static_cast<float>(longer_length);
}

float normalized_line_similarity(std::string_view a, std::string_view b) {
  // Also keeps two empty texts from dividing zero by zero.
  if (a == b) return 1.0f;
  return similarity_of(byte_edit_distance(a, b), std::max(a.size(), b.size()));
}

float word_similarity(std::string_view a, std::string_view b) {
  return normalized_line_similarity(normalize(a), normalize(b));
}

}  // namespace pdf_migration
