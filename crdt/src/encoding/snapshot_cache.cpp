#include "encoding/snapshot_cache.hpp"

#include <numeric>

#include "codec/byte_writer.hpp"
#include "encoding/state_section.hpp"

namespace crdt::detail {

namespace {

// Appends a length-prefixed block holding changes [begin, end) and returns
// where its bytes went.
ByteRange append_block(std::vector<std::uint8_t>& out, const ChangeStore& store, std::uint32_t begin,
                       std::uint32_t end, const BlobContext& ctx) {
  std::vector<std::uint32_t> changes(end - begin);
  std::iota(changes.begin(), changes.end(), begin);
  std::vector<std::uint8_t> block;
  encode_change_block(block, store, changes, ctx);
  codec::ByteWriter(out).uleb(block.size());
  ByteRange at{out.size(), block.size()};
  out.insert(out.end(), block.begin(), block.end());
  return at;
}

}  // namespace

std::vector<std::uint8_t> SnapshotCache::snapshot(const OpLog& log, const BlobContext& ctx, std::uint64_t revision) {
  if (current_ && revision == revision_) return bytes_;
  const auto& sealed = log.sealed_block_ends();
  const std::uint32_t tail_begin = sealed.empty() ? 0 : sealed.back();
  const bool has_tail = tail_begin < log.change_count();

  std::vector<std::uint8_t> out;
  out.reserve(bytes_.size() + 64);
  write_header(out, format::Mode::Snapshot);
  codec::ByteWriter w(out);
  w.uleb(sealed.size() + (has_tail ? 1 : 0));
  w.uleb(log.change_count());
  w.uleb(log.store().op_count());
  std::vector<ByteRange> blocks;
  blocks.reserve(sealed.size());
  std::uint32_t begin = 0;
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    if (i < blocks_.size()) {
      const ByteRange& old = blocks_[i];
      w.uleb(old.size);
      blocks.push_back(ByteRange{out.size(), old.size});
      out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(old.offset),
                 bytes_.begin() + static_cast<std::ptrdiff_t>(old.offset + old.size));
    } else {
      blocks.push_back(append_block(out, log.store(), begin, sealed[i], ctx));
    }
    begin = sealed[i];
  }
  if (has_tail) append_block(out, log.store(), tail_begin, static_cast<std::uint32_t>(log.change_count()), ctx);
  write_state_section(w, ctx.state, ctx.peers, ctx.keys);
  seal_checksum(out);

  bytes_ = out;
  blocks_ = std::move(blocks);
  revision_ = revision;
  current_ = true;
  return out;
}

}  // namespace crdt::detail
