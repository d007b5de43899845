#pragma once
// The state section of a snapshot: what a document needs, besides its
// history, to set up its state without replaying it. Map entries, roots and
// child containers follow from one pass over the ops without any merging;
// what does not is the order of each list's elements, which replaying would
// rebuild by integrating every insertion. So the section holds, for every
// list of two or more elements (deleted ones included), its element ids in
// document order as runs of consecutive ids of one peer.
#include <cstdint>
#include <vector>

#include "codec/byte_reader.hpp"
#include "codec/byte_writer.hpp"
#include "history/element_places.hpp"
#include "model.hpp"
#include "state/container_key.hpp"
#include "tables.hpp"

namespace crdt::detail {

class DocState;

// Lists in a fixed order (roots by name, then children by creator) so that
// the bytes depend only on the document's content.
void write_state_section(codec::ByteWriter& w, const DocState& state, const PeerTable& peers, const KeyTable& keys);
// Failures stick in `r`.
void read_state_section(codec::ByteReader& r, PeerTable& peers, KeyTable& keys, ListLayouts& out);

}  // namespace crdt::detail
