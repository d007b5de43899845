/*
 * Turns the bytes of a blob into a DecodedBlob. The header and checksum are examined first, then
 * the body goes to the reader that its version and mode call for. A snapshot's blocks pass through
 * one ChangeBlockReader into a single batch, and the list layouts that follow are matched against
 * that history.
 */
#include <algorithm>
#include <string>

#include "codec/byte_reader.hpp"
#include "codec/crc32.hpp"
#include "encoding/blob.hpp"
#include "encoding/change_block.hpp"
#include "encoding/outdated_v1_reader.hpp"
#include "history/peer_index.hpp"

namespace crdt::detail {

namespace {

// A snapshot body: how many changes and ops its history holds (so that they
// are allocated once), the history as length-prefixed change blocks, then
// the state section.
Status read_snapshot_body(std::span<const std::uint8_t> body, ChangeBlockReader& blocks, PeerTable& peers,
                          KeyTable& keys, DecodedBlob& out) {
  codec::ByteReader r(body);
  const std::size_t n = r.count(2, "block");
  const std::size_t changes = r.count(5, "change");  // each takes at least 5 bytes, each op 2
  const std::size_t ops = r.count(2, "operation");
  if (r.failed()) return r.error();
  out.batch.store.reserve_more(changes, ops);
  for (std::size_t i = 0; i < n && !r.failed(); ++i) {
    const std::size_t size = r.count(1, "block byte");
    auto block = r.take(size);
    if (r.failed()) break;
    // A block announcing zero changes parses without error, so growth of the batch is what shows
    // that it held something. This keeps block_ends strictly rising: blocks of 3 and 2 changes
    // give 3, 5.
    const std::size_t changes_before = out.batch.store.change_count();
    if (auto s = blocks.read(block); !s) return s;
    if (out.batch.store.change_count() == changes_before) return make_error(Errc::Malformed, "empty history block");
    out.block_ends.push_back(static_cast<std::uint32_t>(out.batch.store.change_count()));
  }
  // The announced counts were used to reserve room, and are compared here with what was read. The
  // guard keeps an earlier error from being replaced.
  if (!r.failed() && (out.batch.store.change_count() != changes || out.batch.store.op_count() != ops)) {
    r.fail(Errc::Malformed, "history holds another number of changes or operations than announced");
  }
  read_state_section(r, peers, keys, out.layouts);
  if (!r.failed() && !r.at_end()) r.fail(Errc::Malformed, "bytes after the state section");
  if (r.failed()) return r.error();
  // Checked whatever the document holds, so that the same bytes are taken
  // or refused alike by every document.
  PeerIndex index;
  for (std::uint32_t c = 0; c < out.batch.store.change_count(); ++c) index.add(out.batch.store, c);
  // Sorting comes after the last add and before place_elements uses the index.
  index.sort(out.batch.store);
  auto places = place_elements(out.batch, index, out.layouts);
  if (!places) return places.error();
  out.places = std::move(*places);
  // Set last, once the places are known to fit the history, because can_restore takes this flag as
  // leave to use them.
  out.has_layouts = true;
  return Ok{};
}

}  // namespace

Result<DecodedBlob> decode_blob(std::span<const std::uint8_t> bytes, PeerTable& peers, KeyTable& keys,
                                StringPool& strings) {
  // The magic is compared before the header length, so short foreign data is reported as NotABlob,
  // while a cut blob that still has its magic is Truncated.
  if (bytes.size() < format::kMagic.size() ||
      !std::equal(format::kMagic.begin(), format::kMagic.end(), bytes.begin())) {
    return make_error(Errc::NotABlob, "missing magic bytes");
  }
  if (bytes.size() > kMaxBlobBytes) return make_error(Errc::LimitExceeded, "blob larger than the size limit");
  if (bytes.size() < format::kHeaderBytes) return make_error(Errc::Truncated, "header cut short");
  const std::uint8_t version = bytes[4];
  if (version > format::kVersion) {
    return make_error(Errc::UnsupportedVersion, "format version " + std::to_string(version));
  }
  if (version < format::kOldestVersion) return make_error(Errc::Malformed, "format version " + std::to_string(version));
  const std::uint8_t mode = bytes[5];
  if (mode != static_cast<std::uint8_t>(format::Mode::Snapshot) && mode != static_cast<std::uint8_t>(format::Mode::Updates)) {
    return make_error(Errc::Malformed, "unknown blob mode " + std::to_string(mode));
  }
  std::uint32_t stored = 0;
  // The checksum is little-endian in bytes 6 to 9: 78 56 34 12 reads as 0x12345678.
  for (int i = 0; i < 4; ++i) stored |= std::uint32_t(bytes[6 + i]) << (8 * i);
  auto body = bytes.subspan(format::kHeaderBytes);
  // Covers the body alone, and comes before the body is parsed, so a damaged body interns nothing.
  if (codec::crc32(body) != stored) return make_error(Errc::ChecksumMismatch, "checksum does not match the content");

  DecodedBlob out;
  out.mode = static_cast<format::Mode>(mode);
  out.version = version;
  ChangeBlockReader blocks(peers, keys, strings, out.batch);
  Status read = Ok{};
  // Both modes of version 1 go this way. has_layouts stays false, so can_restore turns such a
  // snapshot down.
  if (version == 1) {
    read = outdated_v1_read_body(body, blocks);
  } else if (out.mode == format::Mode::Updates) {
    read = blocks.read(body);
  } else {
    read = read_snapshot_body(body, blocks, peers, keys, out);
  }
  if (!read) return read.error();
  return out;
}

}  // namespace crdt::detail
