#pragma once
// A hash map from 64-bit keys to small values in one array (open
// addressing, linear probing): no allocation per entry, unlike
// std::unordered_map, which matters for the many container and id lookups
// of imports. The key ~0 is reserved; the document's keys (an id's peer
// slot and non-negative counter, a name slot and kind) never reach it.
#include <cstdint>
#include <utility>
#include <vector>

namespace crdt::detail {

template <class V>
class FlatMap {
 public:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  V* find(std::uint64_t key) {
    if (entries_.empty()) return nullptr;
    for (std::size_t i = bucket(key);; i = (i + 1) & mask()) {
      if (entries_[i].first == key) return &entries_[i].second;
      if (entries_[i].first == kEmpty) return nullptr;
    }
  }
  const V* find(std::uint64_t key) const { return const_cast<FlatMap*>(this)->find(key); }

  // The value for `key`, inserting `value` first when absent; true when inserted.
  std::pair<V*, bool> try_emplace(std::uint64_t key, V value) {
    if ((size_ + 1) * 4 > entries_.size() * 3) grow();
    for (std::size_t i = bucket(key);; i = (i + 1) & mask()) {
      if (entries_[i].first == key) return {&entries_[i].second, false};
      if (entries_[i].first == kEmpty) {
        entries_[i] = {key, std::move(value)};
        ++size_;
        return {&entries_[i].second, true};
      }
    }
  }
  V& operator[](std::uint64_t key) { return *try_emplace(key, V{}).first; }

  // Room for `count` entries without growing.
  void reserve(std::size_t count) {
    std::size_t capacity = entries_.empty() ? 16 : entries_.size();
    while (count * 4 > capacity * 3) capacity *= 2;
    if (capacity > entries_.size()) rehash(capacity);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // A table far larger than its content is dropped rather than wiped, so
  // that a map reused for small batches after a big one stays cheap.
  void clear() {
    if (size_ == 0) return;
    if (entries_.size() > 64 && size_ * 8 < entries_.size()) {
      entries_ = {};
    } else {
      for (auto& e : entries_) e.first = kEmpty;
    }
    size_ = 0;
  }
  // Visits every entry (in no particular order); costs the table's capacity.
  template <class F>
  void for_each(F&& f) const {
    if (size_ == 0) return;
    for (const auto& e : entries_) {
      if (e.first != kEmpty) f(e.first, e.second);
    }
  }
  std::size_t memory_bytes() const { return entries_.capacity() * sizeof(entries_[0]); }

 private:
  std::size_t mask() const { return entries_.size() - 1; }
  std::size_t bucket(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 32) & mask();
  }
  void grow() { rehash(entries_.empty() ? 16 : entries_.size() * 2); }
  void rehash(std::size_t capacity) {
    std::vector<std::pair<std::uint64_t, V>> old = std::move(entries_);
    entries_.assign(capacity, {kEmpty, V{}});
    size_ = 0;
    for (auto& e : old) {
      if (e.first != kEmpty) try_emplace(e.first, std::move(e.second));
    }
  }

  std::vector<std::pair<std::uint64_t, V>> entries_;
  std::size_t size_ = 0;
};

}  // namespace crdt::detail
