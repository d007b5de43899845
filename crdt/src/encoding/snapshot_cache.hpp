#pragma once
// Snapshot export with the history's sealed blocks encoded once. The cache
// keeps the last snapshot written, with where each sealed block's bytes lie
// in it: a later export copies those and encodes only new blocks, the open
// tail and the state section; with nothing changed since, it hands out the
// same bytes again. A snapshot that was imported is not kept (it would
// double a loaded document's memory for an export that may never come).
#include <cstdint>
#include <span>
#include <vector>

#include "encoding/blob.hpp"
#include "history/oplog.hpp"

namespace crdt::detail {

struct ByteRange {
  std::size_t offset = 0;
  std::size_t size = 0;
};

class SnapshotCache {
 public:
  // A snapshot of `log` and the state in `ctx`; `revision` changes whenever they do.
  std::vector<std::uint8_t> snapshot(const OpLog& log, const BlobContext& ctx, std::uint64_t revision);
  std::size_t memory_bytes() const { return bytes_.capacity() + blocks_.capacity() * sizeof(ByteRange); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<ByteRange> blocks_;  // sealed blocks within bytes_, in log order
  std::uint64_t revision_ = 0;
  bool current_ = false;
};

}  // namespace crdt::detail
