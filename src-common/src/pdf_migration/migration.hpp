#pragma once
// The migration engine: carries each cue from its place in the old script
// PDF to the matching place in the revised one. The lines of both text
// layouts are aligned once; each position is then re-anchored through the
// line map (and, for points tied to a word, through a word alignment of its
// line), and cues without a counterpart are placed between their
// neighbours in the cue list.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pdf_migration/alignment.hpp"
#include "pdf_migration/cue_records.hpp"
#include "pdf_migration/document_model.hpp"
#include "pdf_migration/long_work.hpp"
#include "pdf_migration/word_alignment.hpp"
#include "util/expected.hpp"

namespace pdf_migration {

struct MigrationConfig {
  std::unique_ptr<LineAlignmentStrategy> line_aligner;
  WordAlignmentStrategy word_aligner{default_word_threshold};

  // Fuzzy line alignment and words matching from 0.8 similarity.
  static MigrationConfig defaults();
};

// A position tied to a word: its line and word in the old layout, and its
// offsets from the word's left edge and baseline.
struct CueAnchor {
  std::size_t line_index = 0;
  std::size_t word_index = 0;
  float dx = 0;
  float dy = 0;
  bool operator==(const CueAnchor&) const = default;
};

class MigrationEngine {
 public:
  // Aligns the lines of the two layouts. Fails only when they are too long
  // to align in bounded memory; a cancel leaves the line map empty.
  static util::Expected<MigrationEngine, std::string> new_with_progress(DocumentModel old_model,
                                                                        DocumentModel new_model,
                                                                        MigrationConfig config,
                                                                        const Progress& progress,
                                                                        const CancelFlag* cancel);

  // Every cue in order, then the unmatched ones interpolated. A cancel
  // returns the cues migrated so far, without interpolation.
  std::vector<OutputCue> migrate_all_with_progress(std::span<const InputCue> cues, const Progress& progress,
                                                   const CancelFlag* cancel) const;
  OutputCue migrate_cue(const InputCue& cue) const;
  // Old line indices to search for a position on `page`: the lines of that
  // page (by the page of their first word), or all lines when it has none.
  std::span<const std::size_t> candidate_lines(uint32_t page) const;
  std::optional<CueAnchor> anchor_for(const InputCuePosition& position) const;
  std::optional<OutputCuePosition> reapply(const CueAnchor& anchor) const;
  // Places each cue without a position between the nearest cues before and
  // after it whose own position was carried over by the text.
  void interpolate_unmatched(std::vector<OutputCue>& cues, std::span<const InputCue> inputs) const;

  const IndexMap& line_map() const { return line_map_; }
  const std::vector<ExtractedLine>& old_lines() const { return old_lines_; }
  const std::vector<ExtractedLine>& new_lines() const { return new_lines_; }

  // The extent of a line's words, NaN coordinates passed over: its edges,
  // and its centre and half sizes.
  struct Bounds {
    float min_x, max_x, min_y, max_y;
    float cx, cy, hw, hh;
  };

 private:
  MigrationEngine(std::vector<ExtractedLine> old_lines, std::vector<ExtractedLine> new_lines, uint32_t new_last_page,
                  MigrationConfig config);

  std::optional<OutputCuePosition> move_with_line(const InputCuePosition& position) const;
  MigratedPoint migrate_point(const std::optional<InputCuePosition>& point) const;
  uint32_t interpolated_page(uint32_t p, uint32_t n, uint32_t c, uint32_t p_new, uint32_t n_new) const;

  std::vector<ExtractedLine> old_lines_;
  std::vector<ExtractedLine> new_lines_;
  std::vector<Bounds> old_bounds_;
  std::vector<Bounds> new_bounds_;
  std::map<uint32_t, std::vector<std::size_t>> old_lines_by_page_;
  std::vector<std::size_t> all_old_lines_;
  uint32_t new_last_page_;
  MigrationConfig config_;
  IndexMap line_map_;
};

}  // namespace pdf_migration
