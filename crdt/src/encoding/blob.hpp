#pragma once
// Writing and reading the binary blobs (snapshots and updates); see
// docs/format.md.
#include <cstdint>
#include <span>
#include <vector>

#include "crdt/result.hpp"
#include "encoding/format.hpp"
#include "encoding/state_section.hpp"
#include "history/change_batch.hpp"
#include "history/change_store.hpp"
#include "tables.hpp"
#include "text/string_pool.hpp"

namespace crdt::detail {

class DocState;

// What a writer needs of the document besides the changes: its tables, and
// the state for what the containers (slots) of the history are.
struct BlobContext {
  const PeerTable& peers;
  const KeyTable& keys;
  const StringPool& strings;
  const DocState& state;
};

// Encoded bytes held in parts of about a megabyte: a large section grows
// without copying what it already holds, and is copied once, into its blob.
struct ByteParts {
  std::vector<std::vector<std::uint8_t>> parts;
  std::size_t size() const;
  void append_to(std::vector<std::uint8_t>& out) const;
};

// A change block: the changes given (indices into `store`, whose containers
// are state slots), with the tables they use, appended to `out`.
void encode_change_block(std::vector<std::uint8_t>& out, const ChangeStore& store,
                         std::span<const std::uint32_t> changes, const BlobContext& ctx);
void encode_change_block(ByteParts& out, const ChangeStore& store, std::span<const std::uint32_t> changes,
                         const BlobContext& ctx);
// The 10-byte header for a body that follows it in `blob`; fills in the checksum.
void write_header(std::vector<std::uint8_t>& blob, format::Mode mode);
void seal_checksum(std::vector<std::uint8_t>& blob);
// An update: the header and one change block.
std::vector<std::uint8_t> encode_updates(const ChangeStore& store, std::span<const std::uint32_t> changes,
                                         const BlobContext& ctx);

struct DecodedBlob {
  format::Mode mode = format::Mode::Updates;
  std::uint8_t version = format::kVersion;
  ChangeBatch batch;
  // Snapshots from format version 2: where each block's changes end (an
  // exclusive change index), and the list layouts of the state section.
  std::vector<std::uint32_t> block_ends;
  bool has_layouts = false;
  ListLayouts layouts;
  ElementPlaces places;  // what the layouts say, checked against the history
};

// Interns the blob's peers, keys and texts into the document's tables and
// pool (callers roll the pool back when the import fails).
Result<DecodedBlob> decode_blob(std::span<const std::uint8_t> bytes, PeerTable& peers, KeyTable& keys,
                                StringPool& strings);

}  // namespace crdt::detail
