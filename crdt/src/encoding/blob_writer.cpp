/*
 * Encodes changes from a ChangeStore into the bytes of a blob. A ChangeBlockWriter numbers peers,
 * keys and containers as the ops mention them, collects the encoded changes in parts, and then
 * puts the finished tables in front. encode_updates makes a whole blob in a fixed order: header
 * with an empty checksum, change block, then the checksum over what follows the header.
 */
#include "codec/byte_writer.hpp"
#include "codec/crc32.hpp"
#include "encoding/blob.hpp"
#include "encoding/section_tables.hpp"
#include "state/doc_state.hpp"

namespace crdt::detail {

namespace {

// One writer serves one block. The tables and the container numbering fill up as changes are
// written, so a second write would carry over entries from the first.
class ChangeBlockWriter {
 public:
  ChangeBlockWriter(const ChangeStore& store, const BlobContext& ctx) : store_(store), ctx_(ctx) {}

  void write(ByteParts& out, std::span<const std::uint32_t> changes) {
    // Tables come first but are known only once the changes are written.
    codec::ByteWriter cw(changes_);
    cw.uleb(changes.size());
    for (std::uint32_t c : changes) write_change(cw, store_.change(c));
    // The buffer may be empty here, when the last op happened to fill a part and next_part took it
    // away.
    if (!changes_.empty()) change_parts_.push_back(std::move(changes_));

    std::vector<std::uint8_t> head;
    codec::ByteWriter kw(head);
    // Writing a container may number new peers and keys, never new containers.
    std::vector<std::uint8_t> container_bytes;
    codec::ByteWriter cb(container_bytes);
    cb.uleb(containers_.order().size());
    for (std::uint32_t slot : containers_.order()) tables_.container_key(cb, ctx_.state.slot(slot).key);
    // The tables are written after the container keys were encoded, since those may have added
    // peers and keys. In the output they still precede the container bytes, because the reader
    // needs them to resolve those keys.
    tables_.write(kw, ctx_.peers, ctx_.keys);
    head.insert(head.end(), container_bytes.begin(), container_bytes.end());

    out.parts.push_back(std::move(head));
    for (auto& part : change_parts_) out.parts.push_back(std::move(part));
  }

 private:
  // The order of the fields is the one ChangeBlockReader::read_change expects, so the two must
  // change together.
  void write_change(codec::ByteWriter& w, const ChangeRec& c) {
    w.uleb(tables_.peer(c.peer));
    w.uleb(static_cast<std::uint32_t>(c.counter));
    w.uleb(c.lamport);
    auto deps = store_.deps(c);
    w.uleb(deps.size());
    for (const Id& d : deps) {
      w.uleb(tables_.peer(d.peer));
      w.uleb(static_cast<std::uint32_t>(d.counter));
    }
    auto ops = store_.ops(c);
    w.uleb(ops.size());
    for (const OpRec& op : ops) {
      write_op(w, op);
      // Tested after a whole op, at 1,048,576 - 65,536 = 983,040 bytes. That leaves 65,536 bytes
      // of a reserved part for the next op; a larger op still works, but makes the vector grow.
      // Parts are joined end to end later, so a cut may fall inside a change.
      if (changes_.size() >= kPartBytes - kPartBytes / 16) next_part();
    }
  }

  // Sets the bytes written so far aside as a part, before they outgrow
  // the part's room (the writer keeps appending to changes_, which starts
  // afresh).
  void next_part() {
    change_parts_.push_back(std::move(changes_));
    // A moved-from vector has unspecified contents, so it is set to empty before it is used again.
    changes_ = {};
    changes_.reserve(kPartBytes);
  }

  void write_op(codec::ByteWriter& w, const OpRec& op) {
    w.u8(static_cast<std::uint8_t>(op.kind));
    // Slots are renumbered in the order in which the block first mentions them: slots 12, 4, 12
    // are written as 0, 1, 0, and the container table lists 12, then 4.
    w.uleb(containers_(op.container));
    switch (op.kind) {
      case OpKind::MapSet:
        w.uleb(tables_.key(op.key()));
        write_value(w, store_.map_value(op));
        break;
      case OpKind::MapErase:
        w.uleb(tables_.key(op.key()));
        break;
      case OpKind::ListInsert: {
        const Id origin = store_.insert_origin(op);
        if (origin.is_none()) {
          w.uleb(0);
        } else {
          // Zero is taken by "no origin", so peer indices are shifted up by one: index 0 is
          // written as 1. The reader subtracts it again.
          w.uleb(std::uint64_t(tables_.peer(origin.peer)) + 1);
          w.uleb(static_cast<std::uint32_t>(origin.counter));
        }
        auto values = store_.insert_values(op);
        w.uleb(values.size());
        for (const Val& v : values) write_value(w, v);
        break;
      }
      case OpKind::ListErase: {
        auto spans = store_.erase_spans(op);
        w.uleb(spans.size());
        for (const IdSpan& s : spans) {
          w.uleb(tables_.peer(s.peer));
          w.uleb(static_cast<std::uint32_t>(s.counter));
          w.uleb(static_cast<std::uint32_t>(s.len));
        }
        break;
      }
      case OpKind::RootCreate:
      case OpKind::RootDelete:
        break;
    }
  }

  // Writes a tag byte, then a payload if the kind has one. Null, booleans and new containers are
  // told by the tag alone.
  void write_value(codec::ByteWriter& w, const Val& v) {
    using format::ValueTag;
    auto tag = [&](ValueTag t) { w.u8(static_cast<std::uint8_t>(t)); };
    switch (v.kind) {
      case ValKind::Null:
      case ValKind::Erased:  // only in the state, never in an op
        return tag(ValueTag::Null);
      case ValKind::Bool:
        return tag(v.as_bool() ? ValueTag::True : ValueTag::False);
      case ValKind::Int:
        tag(ValueTag::Int);
        return w.sleb64(v.as_int());
      case ValKind::Double:
        tag(ValueTag::Double);
        return w.f64_le(v.as_double());
      case ValKind::String:
        tag(ValueTag::String);
        return w.text(ctx_.strings.get(v.as_text()));
      case ValKind::NewContainer:
        return tag(v.container_kind() == ContainerKind::Map ? ValueTag::NewMap : ValueTag::NewList);
      case ValKind::Link:
        tag(ValueTag::Link);
        // The target may be a container that no op of this block writes to. Numbering it here also
        // puts it in the block's container table, so the link can be resolved.
        return w.uleb(containers_(v.link_target()));
    }
  }

  static constexpr std::size_t kPartBytes = std::size_t{1} << 20;

  const ChangeStore& store_;
  const BlobContext& ctx_;
  SectionTablesWriter tables_;
  Renumber containers_;
  std::vector<std::uint8_t> changes_;
  std::vector<std::vector<std::uint8_t>> change_parts_;
};

}  // namespace

std::size_t ByteParts::size() const {
  std::size_t total = 0;
  for (const auto& part : parts) total += part.size();
  return total;
}

// Reserves the full size first, so that appending the parts does not reallocate and copy the
// earlier ones again.
void ByteParts::append_to(std::vector<std::uint8_t>& out) const {
  out.reserve(out.size() + size());
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
}

void encode_change_block(ByteParts& out, const ChangeStore& store, std::span<const std::uint32_t> changes,
                         const BlobContext& ctx) {
  ChangeBlockWriter(store, ctx).write(out, changes);
}

void encode_change_block(std::vector<std::uint8_t>& out, const ChangeStore& store,
                         std::span<const std::uint32_t> changes, const BlobContext& ctx) {
  ByteParts block;
  encode_change_block(block, store, changes, ctx);
  block.append_to(out);
}

// Expects an empty vector: seal_checksum and decode_blob address the header by fixed offsets from
// the start of the blob. The body is appended after this call.
void write_header(std::vector<std::uint8_t>& blob, format::Mode mode) {
  codec::ByteWriter w(blob);
  for (std::uint8_t b : format::kMagic) w.u8(b);
  w.u8(format::kVersion);
  w.u8(static_cast<std::uint8_t>(mode));
  w.u32_le(0);  // checksum: seal_checksum fills it in
}

// Must run after the last body byte is in place, since a later change to the body would no longer
// match. The low byte goes first: 0x12345678 is stored as 78 56 34 12.
void seal_checksum(std::vector<std::uint8_t>& blob) {
  const std::uint32_t crc = codec::crc32(std::span(blob).subspan(format::kHeaderBytes));
  for (int i = 0; i < 4; ++i) blob[6 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

std::vector<std::uint8_t> encode_updates(const ChangeStore& store, std::span<const std::uint32_t> changes,
                                         const BlobContext& ctx) {
  std::vector<std::uint8_t> out;
  write_header(out, format::Mode::Updates);
  encode_change_block(out, store, changes, ctx);
  seal_checksum(out);
  return out;
}

}  // namespace crdt::detail
