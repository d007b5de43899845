#pragma once
// Visible state of one list: a replicated growable array. Every element ever
// inserted stays in document order (deleted ones as tombstones that keep
// their value, which undo restores from). An element goes right after its
// origin, after any siblings with a later stamp; since all of a later
// sibling's descendants have later stamps still, "skip while later" finds
// the place without a tree.
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "model.hpp"
#include "tables.hpp"
#include "util/flat_map.hpp"

namespace crdt::detail {

struct ListElem {
  Id id;
  Lamport lamport = 0;
  bool erased = false;
  Val value;  // child containers as ContainerLink
};

class ListState {
 public:
  // Inserts `values` as a run: the first after `origin`, each next after the one before.
  void insert(const PeerTable& peers, Id origin, Id first, Lamport lamport, std::span<const Val> values);
  // Takes every element at once, in document order (a snapshot's layout).
  void restore(std::vector<ListElem> elems, const PeerTable& peers);
  // Marks the elements of a span as deleted.
  void erase(const IdSpan& span, const PeerTable& peers);
  // Position of an element in the full sequence (tombstones included), or npos.
  std::size_t position_of(Id id) const;
  // Position of the index-th visible element; the sequence's size when index == visible count.
  std::size_t position_of_visible(std::size_t index, const PeerTable& peers) const;
  // How many visible elements stand before position `pos` (< the sequence's size).
  std::size_t visible_before(std::size_t pos, const PeerTable& peers) const;
  bool visible(const ListElem& e, const PeerTable& peers) const {
    return !e.erased && (!extras_ || !extras_->has_cleared || extras_->cleared < Stamp{e.lamport, peers.id(e.id.peer)});
  }
  const std::vector<ListElem>& elems() const { return elems_; }
  std::size_t visible_count() const { return visible_; }
  std::size_t memory_bytes() const;
  // A root deletion: elements older than `stamp` are hidden.
  void clear_before(Stamp stamp, const PeerTable& peers);

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  // The sequence cut into chunks (each from its start position up to the
  // next chunk's) with their visible element counts, so that finding the
  // index-th visible element skips whole chunks. An insertion grows one
  // chunk and moves the starts after it, a deletion lowers one count; a
  // chunk grown past twice kChunk, or anything that changes visibility
  // wholesale, has the chunks cut afresh on the next lookup. Lists up to
  // kChunk elements are scanned instead.
  static constexpr std::size_t kChunk = 64;
  void count_chunks(const PeerTable& peers) const;
  bool counted_in_chunks(const PeerTable& peers) const;
  std::size_t chunk_of(std::size_t pos) const;

  // Where each element is, for long lists: positions recorded at some
  // point and corrected by the insertions logged since (each moves every
  // later position), so that an insertion costs a log entry rather than a
  // rewrite; the index is rebuilt once the log grows long.
  struct IdIndex {
    FlatMap<std::uint64_t> where;  // id -> position << 32 | log length when recorded
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shifts;  // (position, count) per insertion
  };
  static constexpr std::size_t kIndexFrom = 128;
  static constexpr std::size_t kMaxShifts = 64;
  void build_index() const;
  void index_run(std::size_t pos, std::size_t count) const;
  std::size_t indexed_position(Id id) const;

  // What only long lists and deleted roots need, kept apart: most lists of
  // a show hold a few elements, and there are many of them.
  struct Extras {
    Stamp cleared;
    bool has_cleared = false;
    std::unique_ptr<IdIndex> index;
    std::vector<std::uint32_t> chunk_start;
    std::vector<std::uint32_t> chunk_visible;
    bool chunks_stale = true;
  };
  Extras& extras() const;
  void count_visible(const PeerTable& peers);
  std::size_t remember(std::size_t pos) const {
    hint_ = static_cast<std::uint32_t>(pos);
    return pos;
  }
  bool chunks_current() const { return extras_ && !extras_->chunks_stale && !extras_->chunk_start.empty(); }

  std::vector<ListElem> elems_;
  std::uint32_t visible_ = 0;
  mutable std::uint32_t hint_ = 0;  // last position found: runs of work are local
  mutable std::unique_ptr<Extras> extras_;
};

}  // namespace crdt::detail
