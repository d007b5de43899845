#pragma once
// What a replica knows: for each peer, how many of its operations (an
// exclusive end counter; see docs/glossary.md). Missing peers count as 0.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "crdt/result.hpp"
#include "crdt/types.hpp"

namespace crdt {

enum class VersionOrder { Equal, Less, Greater, Concurrent };

const char* version_order_name(VersionOrder order);

class VersionVector {
 public:
  using Entry = std::pair<PeerId, Counter>;

  VersionVector() = default;

  // The end counter known for `peer` (0 when absent).
  Counter get(PeerId peer) const;
  // Sets the end counter; a counter of 0 or less removes the entry.
  void set(PeerId peer, Counter end);
  // Keeps, per peer, the larger of both.
  void merge(const VersionVector& other);
  bool includes(OpId id) const { return id.counter < get(id.peer); }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // Entries sorted by peer id.
  const std::vector<Entry>& entries() const { return entries_; }

  // How this vector relates to `other` (this first).
  VersionOrder compare(const VersionVector& other) const;

  // Wire form: LEB128 entry count, then per entry LEB128 peer id and the
  // zigzag-mapped counter as LEB128. Entries are written in ascending peer
  // order; readers accept any order. The empty vector is the single byte 0.
  std::vector<std::uint8_t> encode() const;
  static Result<VersionVector> decode(std::span<const std::uint8_t> bytes);

  friend bool operator==(const VersionVector& a, const VersionVector& b) { return a.entries_ == b.entries_; }

 private:
  std::vector<Entry> entries_;  // sorted by peer, counters > 0
};

}  // namespace crdt
