#pragma once
// Which text line of the old script became which line of the new one: a
// longest-common-subsequence alignment of the lines' normalised texts that
// tolerates small differences (see lcs_table.hpp for the table and its
// memory bounds).
#include <memory>
#include <span>
#include <string>

#include "pdf_migration/document_model.hpp"
#include "pdf_migration/index_map.hpp"
#include "pdf_migration/lcs_table.hpp"
#include "pdf_migration/long_work.hpp"
#include "util/expected.hpp"

namespace pdf_migration {

using LineRefs = std::span<const ExtractedLine* const>;

// A line aligner. Indices of the result are positions in the two
// sequences. A cancelled alignment gives an empty map (the caller reads
// the flag); the only failure is input too long to align in the memory
// the alignment may use.
class LineAlignmentStrategy {
 public:
  virtual ~LineAlignmentStrategy() = default;
  virtual util::Expected<IndexMap, std::string> align(LineRefs old_lines, LineRefs new_lines, const Progress& progress,
                                                      const CancelFlag* cancel) const = 0;
};

// Two lines match when their normalised texts are equal or, with `fuzzy`,
// at least 0.9 similar.
class SequenceLineAlignmentStrategy final : public LineAlignmentStrategy {
 public:
  explicit SequenceLineAlignmentStrategy(bool fuzzy, LcsLimits limits = {}) : fuzzy_(fuzzy), limits_(limits) {}

  util::Expected<IndexMap, std::string> align(LineRefs old_lines, LineRefs new_lines, const Progress& progress,
                                              const CancelFlag* cancel) const override;

  bool fuzzy() const { return fuzzy_; }

 private:
  bool fuzzy_;
  LcsLimits limits_;
};

inline constexpr float line_similarity_threshold = 0.9f;

// "The scripts are too long ..." for n old and m new lines.
std::string too_long_to_align_message(std::size_t old_count, std::size_t new_count);

}  // namespace pdf_migration
