#pragma once
// The longest-common-subsequence alignment that lines and words share.
//
// L[i][j] is the length of the longest common subsequence of the old items
// from i on and the new items from j on. The table is filled from the last
// row to the first and, within a row, from the last column to the first;
// the trace then walks from (0, 0): a match is taken, otherwise the old
// item is skipped when L[i + 1][j] >= L[i][j + 1] (so on a tie the old item
// goes first), else the new one.
//
// Memory. The whole table of (n + 1) x (m + 1) counters is kept when it fits
// in `full_table_bytes`. Longer inputs (scripts of some hundred pages) are
// aligned in pieces with the same result: a first pass keeps only every
// k-th row (k about the square root of n), and the trace then recomputes the
// table a strip of k rows at a time from the row kept below it. That costs a
// second pass over the rows, for memory of about 2 x sqrt(n) rows instead of
// n. When even that exceeds `pieces_bytes` the alignment refuses with
// `too_large` rather than exhaust the memory of the process (or of the
// pages' 32-bit WebAssembly module). Counters are 16 bits wide when the
// shorter side has fewer than 65,535 items, else 32 bits.
//
// Progress: one report per row filled, (n - i, n) when the whole table is
// kept; in pieces both passes count, so the reports run to (2n, 2n).
// Cancellation is checked before every row.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "pdf_migration/index_map.hpp"
#include "pdf_migration/long_work.hpp"

namespace pdf_migration {

enum class LcsOutcome { aligned, cancelled, too_large };

struct LcsLimits {
  std::size_t full_table_bytes = std::size_t{128} << 20;
  std::size_t pieces_bytes = std::size_t{256} << 20;
};

namespace detail {

template <class Counter, class Matches>
class LcsAligner {
 public:
  LcsAligner(std::size_t n, std::size_t m, Matches& matches, const Progress& progress, const CancelFlag* cancel)
      : n_(n), m_(m), width_(m + 1), matches_(matches), progress_(progress), cancel_(cancel) {}

  static std::size_t row_bytes(std::size_t m) { return (m + 1) * sizeof(Counter); }

  LcsOutcome whole(IndexMap& out) {
    std::vector<Counter> table;
    if (!allocate(table, (n_ + 1) * width_)) return LcsOutcome::too_large;
    for (std::size_t i = n_; i-- > 0;) {
      if (is_cancelled(cancel_)) return LcsOutcome::cancelled;
      fill_row(&table[i * width_], &table[(i + 1) * width_], i);
      report(progress_, n_ - i, n_);
    }
    std::size_t i = 0, j = 0;
    trace(table.data(), 0, n_, i, j, out);
    return LcsOutcome::aligned;
  }

  LcsOutcome in_pieces(std::size_t strip, IndexMap& out) {
    const std::size_t kept_count = n_ / strip;  // rows strip, 2 x strip, ... below n
    std::vector<Counter> kept, rolling, strip_rows;
    if (!allocate(kept, kept_count * width_) || !allocate(rolling, 2 * width_) ||
        !allocate(strip_rows, (strip + 1) * width_)) {
      return LcsOutcome::too_large;
    }
    const std::size_t total = 2 * n_;
    std::size_t done = 0;
    Counter* below = &rolling[0];
    Counter* row = &rolling[width_];
    for (std::size_t i = n_; i-- > 0;) {
      if (is_cancelled(cancel_)) return LcsOutcome::cancelled;
      fill_row(row, below, i);
      if (i > 0 && i % strip == 0 && i < n_) std::copy(row, row + width_, &kept[(i / strip - 1) * width_]);
      std::swap(row, below);
      report(progress_, ++done, total);
    }
    std::size_t i = 0, j = 0;
    for (std::size_t top = 0; top < n_ && j < m_; top += strip) {
      const std::size_t bottom = std::min(top + strip, n_);
      Counter* base = strip_rows.data();
      Counter* boundary = base + (bottom - top) * width_;
      if (bottom == n_) {
        std::fill(boundary, boundary + width_, Counter{0});
      } else {
        std::copy_n(&kept[(bottom / strip - 1) * width_], width_, boundary);
      }
      for (std::size_t r = bottom; r-- > top;) {
        if (is_cancelled(cancel_)) return LcsOutcome::cancelled;
        fill_row(base + (r - top) * width_, base + (r - top + 1) * width_, r);
        report(progress_, ++done, total);
      }
      trace(base, top, bottom, i, j, out);
    }
    if (done < total) report(progress_, total, total);
    return LcsOutcome::aligned;
  }

 private:
  static bool allocate(std::vector<Counter>& v, std::size_t count) {
    try {
      v.assign(count, Counter{0});
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
  }

  // `row` is row i; `below` is row i + 1, already filled.
  void fill_row(Counter* row, const Counter* below, std::size_t i) {
    const auto matches = matches_.row(i);
    row[m_] = 0;
    for (std::size_t j = m_; j-- > 0;) {
      row[j] = matches(j) ? static_cast<Counter>(below[j + 1] + 1) : std::max(below[j], row[j + 1]);
    }
  }

  // Walks rows top..bottom - 1 of a strip whose rows top..bottom are in
  // `rows` (row top first), from (i, j) until i reaches bottom or j reaches m.
  void trace(const Counter* rows, std::size_t top, std::size_t bottom, std::size_t& i, std::size_t& j,
             IndexMap& out) {
    while (i < bottom && i < n_ && j < m_) {
      if (matches_.row(i)(j)) {
        out.add(i, j);
        ++i;
        ++j;
        continue;
      }
      const Counter down = rows[(i + 1 - top) * width_ + j];
      const Counter right = rows[(i - top) * width_ + j + 1];
      if (down >= right) {
        ++i;
      } else {
        ++j;
      }
    }
  }

  std::size_t n_, m_, width_;
  Matches& matches_;
  const Progress& progress_;
  const CancelFlag* cancel_;
};

template <class Counter, class Matches>
LcsOutcome align_with(std::size_t n, std::size_t m, Matches& matches, const Progress& progress,
                      const CancelFlag* cancel, const LcsLimits& limits, IndexMap& out) {
  using Aligner = LcsAligner<Counter, Matches>;
  Aligner aligner(n, m, matches, progress, cancel);
  const long double row = static_cast<long double>(Aligner::row_bytes(m));
  if ((static_cast<long double>(n) + 1) * row <= static_cast<long double>(limits.full_table_bytes)) {
    return aligner.whole(out);
  }
  const std::size_t strip = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<long double>(n))));
  const long double rows_needed = static_cast<long double>(n / strip) + static_cast<long double>(strip) + 3;
  if (rows_needed * row > static_cast<long double>(limits.pieces_bytes)) return LcsOutcome::too_large;
  return aligner.in_pieces(strip, out);
}

}  // namespace detail

// `matches.row(i)` gives a test of the new items j against old item i
// (`matches.row(i)(j)`); it is asked again during the trace and must answer
// the same.
template <class Matches>
LcsOutcome align_sequences(std::size_t n, std::size_t m, Matches& matches, const Progress& progress,
                           const CancelFlag* cancel, const LcsLimits& limits, IndexMap& out) {
  out = IndexMap(n);
  if (n == 0 || m == 0) return LcsOutcome::aligned;
  const LcsOutcome outcome = std::min(n, m) < std::numeric_limits<uint16_t>::max()
                                 ? detail::align_with<uint16_t>(n, m, matches, progress, cancel, limits, out)
                                 : detail::align_with<uint32_t>(n, m, matches, progress, cancel, limits, out);
  if (outcome != LcsOutcome::aligned) out = IndexMap(n);  // a cut-off trace leaves nothing
  return outcome;
}

// Matches for align_sequences from a plain test of (i, j).
template <class Test>
struct PairMatches {
  Test& test;
  auto row(std::size_t i) {
    return [this, i](std::size_t j) { return test(i, j); };
  }
};

}  // namespace pdf_migration
