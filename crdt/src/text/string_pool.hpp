#pragma once
// Every text value of a document, stored once: equal texts share one id.
// The history, the state and changes decoded from blobs all refer to texts
// by id, so that a value overwritten in the state but kept in the history,
// or repeated in many entries, costs its bytes once.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace crdt::detail {

using StrId = std::uint32_t;

class StringPool {
 public:
  StringPool() = default;
  StringPool(StringPool&&) noexcept = default;
  StringPool& operator=(StringPool&&) noexcept = default;

  StrId add(std::string_view text);
  // Stable for the pool's life: texts never move once added.
  std::string_view get(StrId id) const {
    const Span& s = spans_[id];
    return {chunks_[s.chunk].data.get() + s.offset, s.length};
  }
  std::size_t size() const { return spans_.size(); }
  // Forgets every text added after the first `count` (what a failed import added).
  void truncate(std::size_t count);
  std::size_t memory_bytes() const;

 private:
  struct Span {
    std::uint32_t chunk;
    std::uint32_t offset;
    std::uint32_t length;
  };
  struct Chunk {
    std::unique_ptr<char[]> data;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };
  Span store(std::string_view text);
  StrId* slot_for(std::string_view text, std::uint64_t hash);
  void grow_table();
  void rebuild_table();

  std::vector<Chunk> chunks_;
  std::vector<Span> spans_;
  // Open addressing: id + 1 per slot, 0 when free; at most half full.
  std::vector<StrId> table_;
};

}  // namespace crdt::detail
