#include "state/list_state.hpp"

#include <iterator>

namespace crdt::detail {

std::size_t ListState::position_of(Id id) const {
  const std::size_t n = elems_.size();
  if (n == 0) return npos;
  // Search outwards from the last hit: edits cluster.
  const std::size_t h = hint_ < n ? hint_ : n - 1;
  for (std::size_t d = 0;; ++d) {
    const bool right = h + d < n;
    const bool left = d > 0 && d <= h;
    if (!right && !left) return npos;
    if (right && elems_[h + d].id == id) return hint_ = h + d;
    if (left && elems_[h - d].id == id) return hint_ = h - d;
  }
}

void ListState::insert(const PeerTable& peers, Id origin, Id first, Lamport lamport, std::span<const Val> values) {
  std::size_t pos = 0;
  if (!origin.is_none()) {
    std::size_t o = position_of(origin);
    pos = (o == npos) ? elems_.size() : o + 1;  // validated before: o is found
  }
  const Stamp mine{lamport, peers.id(first.peer)};
  while (pos < elems_.size() && mine < Stamp{elems_[pos].lamport, peers.id(elems_[pos].id.peer)}) ++pos;

  std::vector<ListElem> run;
  run.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    run.push_back(ListElem{Id{first.peer, first.counter + static_cast<Counter>(i)},
                           lamport + static_cast<Lamport>(i), false, values[i]});
    visible_ += visible(run.back(), peers) ? 1 : 0;
  }
  elems_.insert(elems_.begin() + static_cast<std::ptrdiff_t>(pos), std::make_move_iterator(run.begin()),
                std::make_move_iterator(run.end()));
  hint_ = pos + run.size() - 1;
}

void ListState::erase(const IdSpan& span, const PeerTable& peers) {
  Counter done = 0;
  // Elements of one span are usually adjacent: find the first, walk on.
  while (done < span.len) {
    std::size_t p = position_of(Id{span.peer, span.counter + done});
    if (p == npos) return;  // validated before: cannot happen
    while (p < elems_.size() && done < span.len && elems_[p].id == Id{span.peer, span.counter + done}) {
      if (visible(elems_[p], peers)) --visible_;
      elems_[p].erased = true;
      ++p;
      ++done;
    }
  }
}

std::size_t ListState::position_of_visible(std::size_t index, const PeerTable& peers) const {
  std::size_t seen = 0;
  for (std::size_t p = 0; p < elems_.size(); ++p) {
    if (visible(elems_[p], peers)) {
      if (seen == index) return p;
      ++seen;
    }
  }
  return elems_.size();
}

void ListState::restore(std::vector<ListElem> elems, const PeerTable& peers) {
  elems_ = std::move(elems);
  hint_ = 0;
  visible_ = 0;
  for (const auto& e : elems_) visible_ += visible(e, peers) ? 1 : 0;
}

void ListState::clear_before(Stamp stamp, const PeerTable& peers) {
  if (has_cleared_ && !(cleared_ < stamp)) return;
  cleared_ = stamp;
  has_cleared_ = true;
  visible_ = 0;
  for (const auto& e : elems_) visible_ += visible(e, peers) ? 1 : 0;
}

}  // namespace crdt::detail
