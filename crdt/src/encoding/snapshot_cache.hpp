#pragma once
// Snapshot export with the history's sealed blocks encoded once. The cache
// keeps the parts of the last snapshot written: each sealed block's bytes,
// the open tail's block and the state section. A later export encodes only
// new blocks, the open tail and the state section; with nothing changed
// since, it puts the same bytes together again. Each snapshot is assembled
// once, at its exact size, from parts of about a megabyte, so that a large
// document's export holds its bytes twice at most (the cache's and the
// caller's). A snapshot that was imported is not kept (it would double a
// loaded document's memory for an export that may never come).
#include <cstdint>
#include <vector>

#include "encoding/blob.hpp"
#include "history/oplog.hpp"

namespace crdt::detail {

class SnapshotCache {
 public:
  // A snapshot of `log` and the state in `ctx`; `revision` changes whenever they do.
  std::vector<std::uint8_t> snapshot(const OpLog& log, const BlobContext& ctx, std::uint64_t revision);
  std::size_t memory_bytes() const;

 private:
  std::vector<std::uint8_t> assemble() const;

  std::vector<std::uint8_t> head_;  // header (checksum included) and counts
  std::vector<ByteParts> sealed_;   // sealed blocks, in log order
  ByteParts tail_;                  // the open tail's block, when there is one
  bool has_tail_ = false;
  std::vector<std::uint8_t> state_;  // the state section
  std::uint64_t revision_ = 0;
  bool current_ = false;
};

}  // namespace crdt::detail
