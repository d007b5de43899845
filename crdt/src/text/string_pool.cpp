/*
 * Copies texts into large append-only chunks and finds equal ones through a hash table of ids.
 * Adding a text first makes sure the table has room, then probes for the text, and stores bytes
 * and a span only when the probe ends on a free slot. The table holds nothing that cannot be
 * worked out from the spans, so growing and truncating both rebuild it from them.
 */
#include "text/string_pool.hpp"

#include <cstring>

namespace crdt::detail {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kFirstTableSize = 64;

// A fast 64-bit hash of a text (multiply and fold, eight bytes per step);
// dedup only needs a good spread, not resistance to crafted collisions,
// because a collision costs one extra comparison.
std::uint64_t hash_text(std::string_view s) {
  constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ull;
  std::uint64_t h = 0x243f6a8885a308d3ull ^ (s.size() * kMul);
  const char* p = s.data();
  std::size_t n = s.size();
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  h = (h ^ tail) * kMul;
  h ^= h >> 32;
  return h;
}

}  // namespace

StringPool::Span StringPool::store(std::string_view text) {
  // A text is never split: with 65,000 of 65,536 bytes used, a 600-byte text opens a new chunk and
  // the old tail stays unused.
  if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < text.size()) {
    Chunk c;
    c.capacity = text.size() > kChunkBytes ? text.size() : kChunkBytes;
    c.data = std::make_unique<char[]>(c.capacity);
    chunks_.push_back(std::move(c));
  }
  Chunk& c = chunks_.back();
  if (!text.empty()) std::memcpy(c.data.get() + c.used, text.data(), text.size());
  Span s{static_cast<std::uint32_t>(chunks_.size() - 1), static_cast<std::uint32_t>(c.used),
         static_cast<std::uint32_t>(text.size())};
  c.used += text.size();
  return s;
}

StrId* StringPool::slot_for(std::string_view text, std::uint64_t hash) {
  const std::size_t mask = table_.size() - 1;
  // The mask needs a power-of-two size, and the loop ends for a new text only because some slot is
  // free.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    StrId& entry = table_[i];
    if (entry == 0 || get(entry - 1) == text) return &entry;
  }
}

void StringPool::rebuild_table() {
  // For 100 spans the target is 202, so the size doubles from 64 to 256.
  std::size_t size = kFirstTableSize;
  while (size < spans_.size() * 2 + 2) size *= 2;
  table_.assign(size, 0);
  for (StrId id = 0; id < spans_.size(); ++id) {
    std::string_view t = get(id);
    StrId* slot = slot_for(t, hash_text(t));
    if (*slot == 0) *slot = id + 1;
  }
}

void StringPool::grow_table() {
  if (table_.empty() || (spans_.size() + 1) * 2 > table_.size()) rebuild_table();
}

StrId StringPool::add(std::string_view text) {
  // Must come before the probe: a rebuild replaces the array that the slot pointer points into.
  grow_table();
  StrId* slot = slot_for(text, hash_text(text));
  if (*slot != 0) return *slot - 1;
  spans_.push_back(store(text));
  *slot = static_cast<StrId>(spans_.size());
  return *slot - 1;
}

void StringPool::truncate(std::size_t count) {
  if (count >= spans_.size()) return;
  spans_.resize(count);
  if (spans_.empty()) {
    chunks_.clear();
  } else {
    const Span& last = spans_.back();
    // Texts are laid down in id order, so all bytes past the last kept span belong to dropped ids.
    chunks_.resize(last.chunk + 1);
    chunks_.back().used = last.offset + last.length;
  }
  rebuild_table();
}

std::size_t StringPool::memory_bytes() const {
  std::size_t n = spans_.capacity() * sizeof(Span) + table_.capacity() * sizeof(StrId);
  for (const Chunk& c : chunks_) n += c.capacity;
  return n;
}

}  // namespace crdt::detail
