// Room pdf_migration: carrying cue positions over from one script PDF's text to a revised one.

#include "pdf_migration/alignment.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf_migration/similarity.hpp"
#include "pdf_migration/text_normalization.hpp"

namespace pdf_migration {
namespace {

// Byte counts of a text in 32 buckets, each saturating at 255. Each edit
// changes at most one count up and one down, so the larger of the summed
// surpluses on either side is a lower bound of the byte edit distance;
// merged buckets and saturation only make the bound weaker.
using Signature = std::array<uint8_t, 32>;

uint8_t bucket_of(unsigned char b) {
  if (b >= 'a' && b <= 'z') return static_cast<uint8_t>(b - 'a');
  if (b >= '0' && b <= '9') return 26;
  if (b == ' ') return 27;
  if (b < 0x80) return 28;
  return static_cast<uint8_t>(29 + b % 3);
}

Signature signature_of(std::string_view text) {
  Signature s{};
  for (const char c : text) {
    uint8_t& count = s[bucket_of(static_cast<unsigned char>(c))];
    if (count < 255) ++count;
  }
  return s;
}

unsigned distance_lower_bound(const Signature& a, const Signature& b) {
  unsigned surplus_a = 0, surplus_b = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    surplus_a += a[k] > b[k] ? a[k] - b[k] : 0u;
    surplus_b += b[k] > a[k] ? b[k] - a[k] : 0u;
  }
  return surplus_a > surplus_b ? surplus_a : surplus_b;
}

struct PreparedLine {
  uint32_t text_id;  // equal normalised texts share an id
  std::string_view text;
  Signature signature;
};

// Decides "the normalised texts are equal, or similar by at least 0.9" for
// every pair of old and new lines, as the aligner asks row by row.
//
// Equal texts share an id. The similarity test is exact: for each longer
// length it knows the largest distance whose 32-bit similarity still
// reaches the threshold. Lines of an old line's row that could be similar
// are found among the new lines of nearby length only, cheap bounds rule
// most of them out before the banded distance is computed, and the similar
// ones are kept per row (within a budget), so a second pass over the rows
// costs little.
class LineMatcher {
 public:
  LineMatcher(LineRefs old_lines, LineRefs new_lines, bool fuzzy) : fuzzy_(fuzzy) {
    number(old_lines, old_);
    number(new_lines, new_);
    // Views into texts_ only now that it has stopped growing.
    for (auto* side : {&old_, &new_}) {
      for (PreparedLine& line : *side) {
        line.text = texts_[line.text_id];
        line.signature = signature_of(line.text);
      }
    }
    size_t longest = 0;
    for (const std::string& t : texts_) longest = std::max(longest, t.size());
    allowed_.resize(longest + 1);
    for (size_t length = 1; length <= longest; ++length) allowed_[length] = largest_allowed_distance(length);
    for (const PreparedLine& line : new_) new_ids_.push_back(line.text_id);
    by_length_.resize(new_.size());
    for (uint32_t j = 0; j < by_length_.size(); ++j) by_length_[j] = j;
    std::stable_sort(by_length_.begin(), by_length_.end(),
                     [&](uint32_t a, uint32_t b) { return new_[a].text.size() < new_[b].text.size(); });
    similar_rows_.resize(old_.size());
    row_known_.resize(old_.size(), false);
  }

  // New line j matches old line i when its text is the same, or one of the
  // similar ones.
  struct RowMatches {
    const uint32_t* new_ids;
    uint32_t id;
    const uint32_t* similar_begin;
    const uint32_t* similar_end;
    bool operator()(size_t j) const {
      if (new_ids[j] == id) return true;
      return similar_begin != similar_end &&
             std::binary_search(similar_begin, similar_end, static_cast<uint32_t>(j));
    }
  };

  RowMatches row(size_t i) {
    if (!fuzzy_) return {new_ids_.data(), old_[i].text_id, nullptr, nullptr};
    const std::vector<uint32_t>& similar = similar_new_lines(i);
    return {new_ids_.data(), old_[i].text_id, similar.data(), similar.data() + similar.size()};
  }

 private:
  static constexpr size_t kept_budget = size_t{4} << 20;  // similar pairs kept across passes

  static size_t largest_allowed_distance(size_t length) {
    // similarity_of falls as the distance grows; start near 10 % and step.
    size_t d = length / 10;
    while (d > 0 && similarity_of(d, length) < line_similarity_threshold) --d;
    while (d < length && similarity_of(d + 1, length) >= line_similarity_threshold) ++d;
    return d;
  }

  void number(LineRefs lines, std::vector<PreparedLine>& out) {
    out.reserve(lines.size());
    for (const ExtractedLine* line : lines) {
      std::string normalised = normalize(line->text());
      auto [entry, added] = ids_.try_emplace(normalised, static_cast<uint32_t>(texts_.size()));
      if (added) texts_.push_back(std::move(normalised));
      out.push_back({entry->second, {}, {}});
    }
  }

  bool similar(const PreparedLine& a, const PreparedLine& b) const {
    const size_t longer = std::max(a.text.size(), b.text.size());
    const size_t limit = allowed_[longer];
    const size_t length_gap = a.text.size() > b.text.size() ? a.text.size() - b.text.size()
                                                            : b.text.size() - a.text.size();
    if (length_gap > limit) return false;
    if (distance_lower_bound(a.signature, b.signature) > limit) return false;
    return byte_edit_distance_at_most(a.text, b.text, limit);
  }

  // The new lines similar to old line i (its equals left out), ascending.
  const std::vector<uint32_t>& similar_new_lines(size_t i) {
    if (i == current_row_) return *current_;
    current_row_ = i;
    if (row_known_[i]) return *(current_ = &similar_rows_[i]);
    scratch_.clear();
    collect_similar(old_[i], scratch_);
    if (kept_ + scratch_.size() > kept_budget) return *(current_ = &scratch_);
    kept_ += scratch_.size();
    row_known_[i] = true;
    similar_rows_[i] = scratch_;
    return *(current_ = &similar_rows_[i]);
  }

  // A longer new line of length L can be similar only while L - length is
  // within the distance allowed at L, a shorter one only while length - L is
  // within the distance allowed at length; both bounds only grow apart.
  void collect_similar(const PreparedLine& line, std::vector<uint32_t>& out) const {
    const size_t length = line.text.size();
    auto start = std::lower_bound(by_length_.begin(), by_length_.end(), length,
                                  [&](uint32_t j, size_t value) { return new_[j].text.size() < value; });
    for (auto k = start; k != by_length_.end(); ++k) {
      const PreparedLine& other = new_[*k];
      if (other.text.size() - length > allowed_[other.text.size()]) break;
      if (other.text_id != line.text_id && similar(line, other)) out.push_back(*k);
    }
    for (auto k = start; k != by_length_.begin();) {
      const PreparedLine& other = new_[*--k];
      if (length - other.text.size() > allowed_[length]) break;
      if (similar(line, other)) out.push_back(*k);
    }
    std::sort(out.begin(), out.end());
  }

  bool fuzzy_;
  std::unordered_map<std::string, uint32_t> ids_;
  std::vector<std::string> texts_;
  std::vector<PreparedLine> old_, new_;
  std::vector<size_t> allowed_;
  std::vector<uint32_t> new_ids_;
  std::vector<uint32_t> by_length_;  // new lines by the length of their text
  std::vector<std::vector<uint32_t>> similar_rows_;
  std::vector<bool> row_known_;
  size_t kept_ = 0;
  std::vector<uint32_t> scratch_;
  size_t current_row_ = SIZE_MAX;
  const std::vector<uint32_t>* current_ = nullptr;
};

}  // namespace

std::string too_long_to_align_message(std::size_t old_count, std::size_t new_count) {
  return "The scripts are too long to carry the cue positions over: " + std::to_string(old_count) + " and " +
         std::to_string(new_count) + " text lines would need more memory than the alignment may use";
}

util::Expected<IndexMap, std::string> SequenceLineAlignmentStrategy::align(LineRefs old_lines, LineRefs new_lines,
                                                                           const Progress& progress,
                                                                           const CancelFlag* cancel) const {
  IndexMap map(old_lines.size());
  if (old_lines.empty() || new_lines.empty()) return map;
  LineMatcher matcher(old_lines, new_lines, fuzzy_);
  const LcsOutcome outcome = align_sequences(old_lines.size(), new_lines.size(), matcher, progress, cancel, limits_, map);
  if (outcome == LcsOutcome::too_large) return util::unexpected(too_long_to_align_message(old_lines.size(), new_lines.size()));
  return map;
}

}  // namespace pdf_migration
