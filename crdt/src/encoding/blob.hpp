#pragma once
// Writing and reading the binary blobs (snapshots and updates).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "crdt/result.hpp"
#include "encoding/format.hpp"
#include "model.hpp"
#include "state/container_key.hpp"
#include "tables.hpp"

namespace crdt::detail {

class DocState;

// Changes read from a blob. Their peers and keys are slots of the
// document's tables; their containers (op.container and ContainerLink) are
// indices into `containers`, resolved to slots only when applied.
struct RemoteChange {
  Change change;
  std::shared_ptr<const std::vector<ContainerKey>> containers;
};

struct DecodedBlob {
  format::Mode mode = format::Mode::Updates;
  std::vector<RemoteChange> changes;
};

// `changes` refer to containers by slots of `state`.
std::vector<std::uint8_t> encode_blob(format::Mode mode, std::span<const Change* const> changes, const PeerTable& peers,
                                      const KeyTable& keys, const DocState& state);

// Interns the blob's peers and keys into the tables (invisible to readers
// of the document even when the rest of the import fails).
Result<DecodedBlob> decode_blob(std::span<const std::uint8_t> bytes, PeerTable& peers, KeyTable& keys);

}  // namespace crdt::detail
