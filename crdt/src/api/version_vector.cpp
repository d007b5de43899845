/*
 * Keeps a peer-to-counter map as a vector sorted by peer, with positive counters only. Lookup,
 * comparison and equality all rely on that form, so `set` and `decode` restore it whenever they
 * change entries.
 */
#include "crdt/version_vector.hpp"

#include <algorithm>

#include "codec/byte_reader.hpp"
#include "codec/byte_writer.hpp"

namespace crdt {

namespace {
// Finds the first entry whose peer is not below `peer`: either its entry or the place to insert
// it. Callers must check which one they got.
auto find_peer(const std::vector<VersionVector::Entry>& v, PeerId peer) {
  return std::lower_bound(v.begin(), v.end(), peer, [](const VersionVector::Entry& e, PeerId p) { return e.first < p; });
}
}  // namespace

Counter VersionVector::get(PeerId peer) const {
  auto it = find_peer(entries_, peer);
  return it != entries_.end() && it->first == peer ? it->second : 0;
}

void VersionVector::set(PeerId peer, Counter end) {
  // `find_peer` yields a const iterator; its offset is reapplied to get one that can modify the
  // entry.
  auto it = entries_.begin() + (find_peer(entries_, peer) - entries_.begin());
  const bool present = it != entries_.end() && it->first == peer;
  if (end <= 0) {
    if (present) entries_.erase(it);
  } else if (present) {
    it->second = end;
  } else {
    entries_.insert(it, Entry{peer, end});
  }
}

void VersionVector::merge(const VersionVector& other) {
  for (const auto& [peer, end] : other.entries_) {
    if (end > get(peer)) set(peer, end);
  }
}

// Walks both sorted lists in step and notes which side is ahead anywhere. For {1:5, 2:3} against
// {1:4, 3:1}, peers 1 and 2 set `ahead` and peer 3 sets `behind`, giving Concurrent.
VersionOrder VersionVector::compare(const VersionVector& other) const {
  bool ahead = false, behind = false;
  auto a = entries_.begin(), b = other.entries_.begin();
  while (a != entries_.end() || b != other.entries_.end()) {
    if (b == other.entries_.end() || (a != entries_.end() && a->first < b->first)) {
      ahead = true;  // counters are positive: a peer only this side knows
      ++a;
    } else if (a == entries_.end() || b->first < a->first) {
      behind = true;
      ++b;
    } else {
      ahead |= a->second > b->second;
      behind |= a->second < b->second;
      ++a;
      ++b;
    }
  }
  if (ahead && behind) return VersionOrder::Concurrent;
  if (ahead) return VersionOrder::Greater;
  if (behind) return VersionOrder::Less;
  return VersionOrder::Equal;
}

std::vector<std::uint8_t> VersionVector::encode() const {
  std::vector<std::uint8_t> out;
  codec::ByteWriter w(out);
  w.uleb(entries_.size());
  for (const auto& [peer, end] : entries_) {
    w.uleb(peer);
    w.zigzag32(end);
  }
  return out;
}

Result<VersionVector> VersionVector::decode(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return make_error(Errc::Truncated, "an encoded version vector has at least one byte");
  codec::ByteReader r(bytes);
  // An entry takes at least two bytes, one per number, so the count is bounded by the input before
  // `reserve` allocates.
  std::size_t n = r.count(2, "version vector entry");
  VersionVector vv;
  vv.entries_.reserve(n);
  for (std::size_t i = 0; i < n && !r.failed(); ++i) {
    PeerId peer = r.uleb();
    Counter end = r.zigzag32();
    // A failed read returns 0, which must not be stored as an entry.
    if (!r.failed()) vv.entries_.push_back(Entry{peer, end});
  }
  if (!r.failed() && !r.at_end()) r.fail(Errc::Malformed, "bytes after the version vector");
  if (r.failed()) return r.error();
  // Input may come in any order; sorting restores the invariant and puts duplicates side by side
  // for the check below.
  std::sort(vv.entries_.begin(), vv.entries_.end());
  // Runs before non-positive counters are dropped, so a peer listed once with 0 and once with 5 is
  // still rejected.
  for (std::size_t i = 1; i < vv.entries_.size(); ++i) {
    if (vv.entries_[i].first == vv.entries_[i - 1].first) {
      return make_error(Errc::Malformed, "peer listed twice in a version vector");
    }
  }
  // Counters of 0 or less say nothing: a missing peer counts as 0.
  std::erase_if(vv.entries_, [](const Entry& e) { return e.second <= 0; });
  return vv;
}

}  // namespace crdt
