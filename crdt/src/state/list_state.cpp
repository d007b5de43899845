/*
 * Keeps the elements of one list in document order and translates between ids, positions and
 * visible indexes. insert and erase locate elements through position_of, then adjust the visible
 * count and two caches: an id index for long lists and visible counts per chunk. Both caches live
 * in extras_ and are built by the lookups that need them, so even const lookups write to the
 * object. Operations that change everything at once drop the index or mark the chunks stale
 * instead of correcting them.
 */
#include "state/list_state.hpp"

#include <algorithm>
#include <iterator>

namespace crdt::detail {

namespace {
// Peer in the high half, counter in the low half; the cast keeps the counter from spilling into
// the peer.
std::uint64_t id_key(Id id) { return (std::uint64_t(id.peer) << 32) | static_cast<std::uint32_t>(id.counter); }
}  // namespace

ListState::Extras& ListState::extras() const {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

std::size_t ListState::memory_bytes() const {
  std::size_t n = elems_.capacity() * sizeof(ListElem);
  if (extras_) {
    n += sizeof(Extras) + (extras_->chunk_start.capacity() + extras_->chunk_visible.capacity()) * sizeof(std::uint32_t);
    if (extras_->index) n += sizeof(IdIndex) + extras_->index->where.memory_bytes();
  }
  return n;
}

// Starts with an empty log, so the low half of each entry, the log length when recorded, is zero.
void ListState::build_index() const {
  auto& index = extras().index;
  index = std::make_unique<IdIndex>();
  index->where.reserve(elems_.size());
  for (std::size_t p = 0; p < elems_.size(); ++p) index->where[id_key(elems_[p].id)] = std::uint64_t(p) << 32;
}

// Records elements [pos, pos + count), just inserted.
void ListState::index_run(std::size_t pos, std::size_t count) const {
  // Without an index there is nothing to keep up; position_of builds one when needed. The run must
  // already be in elems_, where its ids are read.
  if (!extras_ || !extras_->index) return;
  IdIndex* index_ = extras_->index.get();
  // A run appended at the end moves no element: nothing to log.
  if (pos + count == elems_.size()) {
    const std::uint64_t logged = index_->shifts.size();
    for (std::size_t p = pos; p < pos + count; ++p) index_->where[id_key(elems_[p].id)] = std::uint64_t(p) << 32 | logged;
    return;
  }
  if (index_->shifts.size() >= kMaxShifts) {
    // The rebuild reads the sequence with the run already in it, so this insertion needs no log
    // entry.
    build_index();
    return;
  }
  // Logged before the run's own entries are recorded, so that they don't get shifted by their own
  // insertion. Inserting 2 elements at 3 as the first shift records 3 and 4 with log length 1,
  // while an element recorded at 5 with length 0 now reads as 7.
  index_->shifts.emplace_back(static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(count));
  const std::uint64_t logged = index_->shifts.size();
  for (std::size_t p = pos; p < pos + count; ++p) index_->where[id_key(elems_[p].id)] = std::uint64_t(p) << 32 | logged;
}

std::size_t ListState::indexed_position(Id id) const {
  const IdIndex* index_ = extras_->index.get();
  const std::uint64_t* at = index_->where.find(id_key(id));
  if (!at) return npos;
  std::size_t p = static_cast<std::size_t>(*at >> 32);
  // Replays the shifts logged since the entry was recorded, in order, because each is relative to
  // the positions of its time. From 10, the shifts (4, 2) and (12, 3) give 12 and then 15.
  for (std::size_t e = static_cast<std::uint32_t>(*at); e < index_->shifts.size(); ++e) {
    if (p >= index_->shifts[e].first) p += index_->shifts[e].second;
  }
  return p < elems_.size() && elems_[p].id == id ? p : npos;
}

std::size_t ListState::position_of(Id id) const {
  const std::size_t n = elems_.size();
  if (n == 0) return npos;
  if (n >= kIndexFrom) {
    if (!extras_ || !extras_->index) build_index();
    // An id the index doesn't yield falls through to the full search below, so an absent id costs
    // a scan of the list.
    if (std::size_t p = indexed_position(id); p != npos) return remember(p);
  }
  // Search outwards from the last hit: edits cluster.
  const std::size_t h = hint_ < n ? hint_ : n - 1;
  for (std::size_t d = 0;; ++d) {
    const bool right = h + d < n;
    const bool left = d > 0 && d <= h;
    if (!right && !left) return npos;
    if (right && elems_[h + d].id == id) return remember(h + d);
    if (left && elems_[h - d].id == id) return remember(h - d);
  }
}

void ListState::insert(const PeerTable& peers, Id origin, Id first, Lamport lamport, std::span<const Val> values) {
  std::size_t pos = 0;
  if (!origin.is_none()) {
    std::size_t o = position_of(origin);
    pos = (o == npos) ? elems_.size() : o + 1;  // validated before: o is found
  }
  // Only the first element competes for the place; the rest follow it. With lamport 7 after an
  // origin at 2, an element of lamport 9 at 3 is skipped and one of lamport 4 stops the search, so
  // the run lands at 4. Ties go by the real peer id, which is the same on every replica, unlike
  // the slot.
  const Stamp mine{lamport, peers.id(first.peer)};
  while (pos < elems_.size() && mine < Stamp{elems_[pos].lamport, peers.id(elems_[pos].id.peer)}) ++pos;

  std::vector<ListElem> run;
  run.reserve(values.size());
  std::uint32_t shown = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    run.push_back(ListElem{Id{first.peer, first.counter + static_cast<Counter>(i)},
                           lamport + static_cast<Lamport>(i), false, values[i]});
    // A run older than the list's clear stamp arrives hidden and must not be counted.
    shown += visible(run.back(), peers) ? 1 : 0;
  }
  visible_ += shown;
  elems_.insert(elems_.begin() + static_cast<std::ptrdiff_t>(pos), std::make_move_iterator(run.begin()),
                std::make_move_iterator(run.end()));
  // The last new element is the likely origin of the next insertion.
  hint_ = static_cast<std::uint32_t>(pos + run.size() - 1);
  index_run(pos, run.size());
  if (!chunks_current()) {
    if (extras_) extras_->chunks_stale = true;
    return;
  }
  // The run joins the chunk it lands in (at a boundary: the one before).
  Extras& x = *extras_;
  // Uses the starts before they move. With starts 0 and 64, inserting 3 elements at 64 extends
  // chunk 0, and the second start becomes 67.
  const std::size_t c = pos == 0 ? 0 : chunk_of(pos - 1);
  x.chunk_visible[c] += shown;
  for (std::size_t k = c + 1; k < x.chunk_start.size(); ++k) x.chunk_start[k] += static_cast<std::uint32_t>(run.size());
  const std::size_t end = c + 1 < x.chunk_start.size() ? x.chunk_start[c + 1] : elems_.size();
  if (end - x.chunk_start[c] > 2 * kChunk) x.chunks_stale = true;
}

void ListState::erase(const IdSpan& span, const PeerTable& peers) {
  Counter done = 0;
  // Elements of one span are usually adjacent: find the first, walk on.
  while (done < span.len) {
    std::size_t p = position_of(Id{span.peer, span.counter + done});
    if (p == npos) return;  // validated before: cannot happen
    // Elements inserted in between can split the span; the outer loop then looks up the next id.
    while (p < elems_.size() && done < span.len && elems_[p].id == Id{span.peer, span.counter + done}) {
      // Checked before the flag is set, so erasing an element twice, or one already hidden, lowers
      // no count again.
      if (visible(elems_[p], peers)) {
        --visible_;
        if (chunks_current()) --extras_->chunk_visible[chunk_of(p)];
      }
      elems_[p].erased = true;
      ++p;
      ++done;
    }
  }
}

void ListState::count_chunks(const PeerTable& peers) const {
  Extras& x = extras();
  // Rounded up: 130 elements make 3 chunks, starting at 0, 64 and 128.
  const std::size_t n = (elems_.size() + kChunk - 1) / kChunk;
  x.chunk_start.resize(n);
  x.chunk_visible.assign(n, 0);
  for (std::size_t c = 0; c < n; ++c) x.chunk_start[c] = static_cast<std::uint32_t>(c * kChunk);
  // Dividing finds the chunk only while all have equal size; after insertions chunk_of has to
  // search.
  for (std::size_t p = 0; p < elems_.size(); ++p) x.chunk_visible[p / kChunk] += visible(elems_[p], peers) ? 1 : 0;
  x.chunks_stale = false;
}

// The chunk holding position `pos` (< the sequence's size).
std::size_t ListState::chunk_of(std::size_t pos) const {
  const auto& starts = extras_->chunk_start;
  // The first start past `pos` belongs to the next chunk. The first chunk always starts at 0, so
  // the subtraction cannot underflow.
  auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  return static_cast<std::size_t>(it - starts.begin()) - 1;
}

// Whether the list is long enough to be counted by chunks (which are then
// current).
bool ListState::counted_in_chunks(const PeerTable& peers) const {
  if (!chunks_current() && elems_.size() <= kChunk) return false;
  if (!chunks_current()) count_chunks(peers);
  return true;
}

std::size_t ListState::position_of_visible(std::size_t index, const PeerTable& peers) const {
  std::size_t seen = 0;
  std::size_t from = 0;
  if (counted_in_chunks(peers)) {
    const Extras& x = *extras_;
    // Skips a chunk while the wanted element lies beyond it. With counts 40 and 50, index 60 skips
    // the first chunk and scans the second from seen = 40.
    std::size_t chunk = 0;
    while (chunk < x.chunk_visible.size() && seen + x.chunk_visible[chunk] <= index) seen += x.chunk_visible[chunk++];
    from = chunk < x.chunk_start.size() ? x.chunk_start[chunk] : elems_.size();
  }
  for (std::size_t p = from; p < elems_.size(); ++p) {
    if (visible(elems_[p], peers)) {
      if (seen == index) return p;
      ++seen;
    }
  }
  return elems_.size();
}

std::size_t ListState::visible_before(std::size_t pos, const PeerTable& peers) const {
  std::size_t seen = 0;
  std::size_t from = 0;
  if (counted_in_chunks(peers)) {
    const Extras& x = *extras_;
    const std::size_t chunk = chunk_of(pos);
    for (std::size_t c = 0; c < chunk; ++c) seen += x.chunk_visible[c];
    from = x.chunk_start[chunk];
  }
  for (std::size_t p = from; p < pos; ++p) seen += visible(elems_[p], peers) ? 1 : 0;
  return seen;
}

void ListState::restore(std::vector<ListElem> elems, const PeerTable& peers) {
  elems_ = std::move(elems);
  hint_ = 0;
  if (extras_) {
    extras_->chunks_stale = true;
    // Its positions describe the old sequence. The clear stamp stays and applies to the new
    // elements too.
    extras_->index.reset();
  }
  count_visible(peers);
}

void ListState::clear_before(Stamp stamp, const PeerTable& peers) {
  Extras& x = extras();
  // Only a newer deletion counts, so deletions may arrive in any order.
  if (x.has_cleared && !(x.cleared < stamp)) return;
  x.cleared = stamp;
  x.has_cleared = true;
  x.chunks_stale = true;
  // Runs after the stamp is set, since visible() compares against it. No element is marked erased.
  count_visible(peers);
}

void ListState::count_visible(const PeerTable& peers) {
  visible_ = 0;
  for (const auto& e : elems_) visible_ += visible(e, peers) ? 1 : 0;
}

}  // namespace crdt::detail
