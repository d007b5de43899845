/*
 * Builds a snapshot from parts that are kept between calls: the header with its counts, one
 * encoded block per sealed stretch of the log, the open tail's block and the state section. When
 * the revision differs from the last one, snapshot refreshes the parts; assemble then joins them
 * in file order. The checksum can be computed only over the joined bytes, so it is copied back
 * into the kept header, and a repeated call has nothing left to do but join.
 */
#include "encoding/snapshot_cache.hpp"

#include <numeric>

#include "codec/byte_writer.hpp"
#include "codec/crc32.hpp"
#include "encoding/state_section.hpp"

namespace crdt::detail {

namespace {

ByteParts encode_block(const ChangeStore& store, std::uint32_t begin, std::uint32_t end, const BlobContext& ctx) {
  std::vector<std::uint32_t> changes(end - begin);
  std::iota(changes.begin(), changes.end(), begin);
  ByteParts block;
  encode_change_block(block, store, changes, ctx);
  return block;
}

// A block as the snapshot holds it: its length, then its bytes.
void append_block(std::vector<std::uint8_t>& out, const ByteParts& block) {
  codec::ByteWriter(out).uleb(block.size());
  block.append_to(out);
}

// A 64-bit value at 7 bits per byte takes at most 10 bytes.
constexpr std::size_t kMaxLebBytes = 10;

}  // namespace

std::vector<std::uint8_t> SnapshotCache::snapshot(const OpLog& log, const BlobContext& ctx, std::uint64_t revision) {
  // revision_ starts at 0, which a real revision may equal, so current_ tells whether anything has
  // been kept yet.
  if (current_ && revision == revision_) return assemble();
  const auto& sealed = log.sealed_block_ends();
  // Each sealed end is the index one past the block's last change. With ends 100 and 250 and 300
  // changes, the blocks are [0, 100) and [100, 250), and the tail is [250, 300).
  const std::uint32_t tail_begin = sealed.empty() ? 0 : sealed.back();
  has_tail_ = tail_begin < log.change_count();

  head_.clear();
  write_header(head_, format::Mode::Snapshot);
  codec::ByteWriter w(head_);
  w.uleb(sealed.size() + (has_tail_ ? 1 : 0));
  w.uleb(log.change_count());
  w.uleb(log.store().op_count());
  // Kept blocks are matched to the log by position alone and never compared, so a sealed block
  // must keep its bounds and content once encoded. The loop below adds only those past the kept
  // ones.
  if (sealed_.size() > sealed.size()) sealed_.resize(sealed.size());
  for (std::size_t i = sealed_.size(); i < sealed.size(); ++i) {
    sealed_.push_back(encode_block(log.store(), i == 0 ? 0 : sealed[i - 1], sealed[i], ctx));
  }
  tail_ = has_tail_ ? encode_block(log.store(), tail_begin, static_cast<std::uint32_t>(log.change_count()), ctx)
                    : ByteParts{};
  state_.clear();
  codec::ByteWriter state_writer(state_);
  write_state_section(state_writer, ctx.state, ctx.peers, ctx.keys);
  state_.shrink_to_fit();

  std::vector<std::uint8_t> out = assemble();
  seal_checksum(out);
  // Bytes 6 to 9 hold the checksum, after four of magic, one of version and one of mode. Without
  // this copy, the next assemble would put out a header that was never sealed.
  std::copy(out.begin() + 6, out.begin() + format::kHeaderBytes, head_.begin() + 6);
  revision_ = revision;
  current_ = true;
  return out;
}

std::vector<std::uint8_t> SnapshotCache::assemble() const {
  // Block lengths are counted at their longest, with one more for the tail, so this is an upper
  // bound on the size.
  std::size_t size = head_.size() + state_.size() + (sealed_.size() + 1) * kMaxLebBytes + tail_.size();
  for (const ByteParts& block : sealed_) size += block.size();
  std::vector<std::uint8_t> out;
  out.reserve(size);
  out.insert(out.end(), head_.begin(), head_.end());
  for (const ByteParts& block : sealed_) append_block(out, block);
  if (has_tail_) append_block(out, tail_);
  out.insert(out.end(), state_.begin(), state_.end());
  return out;
}

std::size_t SnapshotCache::memory_bytes() const {
  std::size_t total = head_.capacity() + state_.capacity() + sealed_.capacity() * sizeof(ByteParts);
  for (const ByteParts& block : sealed_) {
    for (const auto& part : block.parts) total += part.capacity();
  }
  for (const auto& part : tail_.parts) total += part.capacity();
  return total;
}

}  // namespace crdt::detail
