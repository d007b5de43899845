#include "pdf_migration/migration.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pdf_migration {
namespace {

using Bounds = MigrationEngine::Bounds;

// Comparisons and extremes ignore values that are not numbers: fmin and
// fmax answer the other operand, the same on every platform.
Bounds bounds_of(std::span<const ExtractedWord> words) {
  float min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  for (const ExtractedWord& w : words) {
    min_x = std::fmin(min_x, w.x);
    max_x = std::fmax(max_x, w.x2);
    min_y = std::fmin(min_y, w.y);
    max_y = std::fmax(max_y, w.y2);
  }
  return {min_x,
          max_x,
          min_y,
          max_y,
          (min_x + max_x) / 2.0f,
          (min_y + max_y) / 2.0f,
          (max_x - min_x) / 2.0f,
          (max_y - min_y) / 2.0f};
}

Bounds bounds_of(const ExtractedWord& word) { return bounds_of(std::span<const ExtractedWord>(&word, 1)); }

// Distance from a coordinate to the extent from `low` to `high`, 0 inside
// it; not a number counts as 0. Taken from the edges themselves: through the
// centre and half size, their rounding puts a point a fraction nearer to one
// of two extents that share an edge (a short line and a long one starting at
// the same margin), which decides the line a cue in the margin belongs to.
// An extent with an edge unknown (all its values not numbers) keeps the
// centre form, whose infinities and NaN say the same as before.
float gap_to(float value, float low, float high) {
  if (std::isfinite(low) && std::isfinite(high)) return std::fmax(0.0f, std::fmax(low - value, value - high));
  return std::fmax(0.0f, std::fabs(value - (low + high) / 2.0f) - (high - low) / 2.0f);
}

float gap_across(float value, const Bounds& b) { return gap_to(value, b.min_x, b.max_x); }
float gap_along(float value, const Bounds& b) { return gap_to(value, b.min_y, b.max_y); }

// Truncated toward zero, saturating; not a number becomes 0.
uint64_t truncated(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 18446744073709551616.0f) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(value);
}

// Not a number sorts after every number, so such a word is chosen last.
bool scores_below(float a, float b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

uint32_t largest_page(const ExtractedLine& line) {
  uint32_t page = line.page;
  for (const ExtractedWord& w : line.words) page = std::max(page, w.page);
  return page;
}

// The fraction of the way from p to n at which c lies, or 0 when p and n
// coincide.
float fraction(float p, float n, float c) {
  const float span = n - p;
  if (std::fabs(span) <= FLT_EPSILON) return 0.0f;
  return (c - p) / span;
}

float interpolate(float p, float n, float c, float p_new, float n_new) {
  return (n_new - p_new) * fraction(p, n, c) + p_new;
}

}  // namespace

MigrationConfig MigrationConfig::defaults() {
  MigrationConfig config;
  config.line_aligner = std::make_unique<SequenceLineAlignmentStrategy>(true);
  config.word_aligner = WordAlignmentStrategy(default_word_threshold);
  return config;
}

MigrationEngine::MigrationEngine(std::vector<ExtractedLine> old_lines, std::vector<ExtractedLine> new_lines,
                                 uint32_t new_last_page, MigrationConfig config)
    : old_lines_(std::move(old_lines)),
      new_lines_(std::move(new_lines)),
      new_last_page_(new_last_page),
      config_(std::move(config)),
      line_map_(old_lines_.size()) {
  for (const ExtractedLine& line : old_lines_) old_bounds_.push_back(bounds_of(line.words));
  for (const ExtractedLine& line : new_lines_) new_bounds_.push_back(bounds_of(line.words));
  for (std::size_t i = 0; i < old_lines_.size(); ++i) {
    old_lines_by_page_[old_lines_[i].words.front().page].push_back(i);
    all_old_lines_.push_back(i);
  }
}

util::Expected<MigrationEngine, std::string> MigrationEngine::new_with_progress(DocumentModel old_model,
                                                                                DocumentModel new_model,
                                                                                MigrationConfig config,
                                                                                const Progress& progress,
                                                                                const CancelFlag* cancel) {
  // Interpolated pages are held within the new script: its page count, or
  // the largest page its lines name when a hand-made layout says more.
  uint32_t last_page = static_cast<uint32_t>(std::min<std::size_t>(new_model.pages.size(), UINT32_MAX));
  std::vector<ExtractedLine> new_lines = std::move(new_model).take_lines();
  for (const ExtractedLine& line : new_lines) last_page = std::max(last_page, largest_page(line));
  MigrationEngine engine(std::move(old_model).take_lines(), std::move(new_lines), std::max(last_page, 1u),
                         std::move(config));
  std::vector<const ExtractedLine*> old_refs, new_refs;
  for (const ExtractedLine& line : engine.old_lines_) old_refs.push_back(&line);
  for (const ExtractedLine& line : engine.new_lines_) new_refs.push_back(&line);
  auto map = engine.config_.line_aligner->align(old_refs, new_refs, progress, cancel);
  if (!map) return util::unexpected(std::move(map.error()));
  engine.line_map_ = std::move(*map);
  return engine;
}

std::span<const std::size_t> MigrationEngine::candidate_lines(uint32_t page) const {
  auto on_page = old_lines_by_page_.find(page);
  if (on_page != old_lines_by_page_.end()) return on_page->second;
  return all_old_lines_;
}

std::optional<CueAnchor> MigrationEngine::anchor_for(const InputCuePosition& position) const {
  const auto candidates = candidate_lines(position.page);
  if (candidates.empty()) return std::nullopt;
  // The horizontal gap first: a cue in the margin anchors to the line
  // nearest in x before vertical nearness counts.
  std::size_t best_line = candidates.front();
  uint64_t best_gap = UINT64_MAX, best_score = UINT64_MAX;
  for (const std::size_t index : candidates) {
    const Bounds& b = old_bounds_[index];
    const float dy = std::fabs(position.y - b.cy);
    const uint64_t gap = truncated(gap_across(position.x, b));
    const uint64_t score = truncated(std::fmax(0.0f, std::fmin(2.0f * dy, dy + 4.0f * b.hh) - b.hh));
    if (index == candidates.front() || gap < best_gap || (gap == best_gap && score < best_score)) {
      best_line = index;
      best_gap = gap;
      best_score = score;
    }
  }
  const std::vector<ExtractedWord>& words = old_lines_[best_line].words;
  std::size_t best_word = 0;
  float best_word_score = 0;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const Bounds b = bounds_of(words[k]);
    const float score = gap_across(position.x, b) + 0.5f * gap_along(position.y, b);
    if (k == 0 || scores_below(score, best_word_score)) {
      best_word = k;
      best_word_score = score;
    }
  }
  const ExtractedWord& word = words[best_word];
  return CueAnchor{best_line, best_word, position.x - word.x, position.y - word.baselineY};
}

std::optional<OutputCuePosition> MigrationEngine::reapply(const CueAnchor& anchor) const {
  const auto new_index = line_map_.find(anchor.line_index);
  if (!new_index) return std::nullopt;
  const ExtractedLine& old_line = old_lines_[anchor.line_index];
  const ExtractedLine& new_line = new_lines_[*new_index];
  const IndexMap words = config_.word_aligner.align(old_line.words, new_line.words);
  const auto new_word = words.find(anchor.word_index);
  if (!new_word) return std::nullopt;
  const ExtractedWord& word = new_line.words[*new_word];
  return OutputCuePosition{word.x + anchor.dx, word.baselineY + anchor.dy, std::max(new_line.page, word.page)};
}

std::optional<OutputCuePosition> MigrationEngine::move_with_line(const InputCuePosition& position) const {
  const auto candidates = candidate_lines(position.page);
  if (candidates.empty()) return std::nullopt;
  std::size_t best = candidates.front();
  float best_distance = 0;
  for (const std::size_t index : candidates) {
    const float distance = gap_along(position.y, old_bounds_[index]);  // NaN counts as 0
    if (index == candidates.front() || distance < best_distance) {
      best = index;
      best_distance = distance;
    }
  }
  const auto new_index = line_map_.find(best);
  if (!new_index) return std::nullopt;
  const float y = position.y - old_bounds_[best].cy + new_bounds_[*new_index].cy;
  return OutputCuePosition{position.x, y, largest_page(new_lines_[*new_index])};
}

MigratedPoint MigrationEngine::migrate_point(const std::optional<InputCuePosition>& point) const {
  if (!point) return MigratedPoint::absent();
  const auto anchor = anchor_for(*point);
  const auto moved = anchor ? reapply(*anchor) : std::nullopt;
  return moved ? MigratedPoint::placed(*moved) : MigratedPoint::cleared();
}

OutputCue MigrationEngine::migrate_cue(const InputCue& cue) const {
  OutputCue out;
  out.id = cue.id;
  out.cueNumber = cue.cueNumber;
  if (cue.pagePosition || cue.pagePosition2) {
    // A cue pointing at the text goes with its word.
    const auto anchor = anchor_for(cue.cuePosition);
    out.cuePosition = anchor ? reapply(*anchor) : std::nullopt;
  } else {
    out.cuePosition = move_with_line(cue.cuePosition);
  }
  out.pagePosition = migrate_point(cue.pagePosition);
  out.pagePosition2 = migrate_point(cue.pagePosition2);
  out.fullyMigrated = out.cuePosition.has_value() && out.pagePosition.state != MigratedPoint::State::cleared &&
                      out.pagePosition2.state != MigratedPoint::State::cleared;
  return out;
}

std::vector<OutputCue> MigrationEngine::migrate_all_with_progress(std::span<const InputCue> cues,
                                                                  const Progress& progress,
                                                                  const CancelFlag* cancel) const {
  std::vector<OutputCue> out;
  out.reserve(cues.size());
  for (std::size_t k = 0; k < cues.size(); ++k) {
    if (is_cancelled(cancel)) return out;
    out.push_back(migrate_cue(cues[k]));
    report(progress, k + 1, cues.size());
  }
  interpolate_unmatched(out, cues);
  return out;
}

uint32_t MigrationEngine::interpolated_page(uint32_t p, uint32_t n, uint32_t c, uint32_t p_new,
                                            uint32_t n_new) const {
  // In floats, so that a later cue on an earlier page (or pages that
  // shrank) cannot wrap around below page 1; then held within the new
  // script's pages.
  const float page = std::round(interpolate(static_cast<float>(p), static_cast<float>(n), static_cast<float>(c),
                                            static_cast<float>(p_new), static_cast<float>(n_new)));
  if (!(page >= 1.0f)) return 1;
  if (page >= static_cast<float>(new_last_page_)) return new_last_page_;
  return static_cast<uint32_t>(page);
}

void MigrationEngine::interpolate_unmatched(std::vector<OutputCue>& cues, std::span<const InputCue> inputs) const {
  std::vector<std::size_t> anchors;  // cues placed by the text, in order
  for (std::size_t k = 0; k < cues.size(); ++k) {
    if (cues[k].cuePosition) anchors.push_back(k);
  }
  if (anchors.empty()) return;
  std::size_t next_anchor = 0;  // first anchor after the current cue
  for (std::size_t k = 0; k < cues.size(); ++k) {
    while (next_anchor < anchors.size() && anchors[next_anchor] <= k) ++next_anchor;
    if (cues[k].cuePosition) continue;
    const bool has_prev = next_anchor > 0;
    const bool has_next = next_anchor < anchors.size();
    if (!has_next) {
      cues[k].cuePosition = cues[anchors[next_anchor - 1]].cuePosition;
      continue;
    }
    if (!has_prev) {
      cues[k].cuePosition = cues[anchors[next_anchor]].cuePosition;
      continue;
    }
    const std::size_t prev = anchors[next_anchor - 1], next = anchors[next_anchor];
    const InputCuePosition& P = inputs[prev].cuePosition;
    const InputCuePosition& N = inputs[next].cuePosition;
    const InputCuePosition& C = inputs[k].cuePosition;
    const OutputCuePosition& P2 = *cues[prev].cuePosition;
    const OutputCuePosition& N2 = *cues[next].cuePosition;
    cues[k].cuePosition = OutputCuePosition{interpolate(P.x, N.x, C.x, P2.x, N2.x),
                                            interpolate(P.y, N.y, C.y, P2.y, N2.y),
                                            interpolated_page(P.page, N.page, C.page, P2.page, N2.page)};
  }
}

}  // namespace pdf_migration
