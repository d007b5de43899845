#include <variant>

#include "codec/byte_writer.hpp"
#include "codec/crc32.hpp"
#include "encoding/blob.hpp"
#include "state/doc_state.hpp"

namespace crdt::detail {

namespace {

// Numbers slots of the document in order of first use inside one blob.
class Renumber {
 public:
  std::uint32_t operator()(std::uint32_t slot) {
    if (slot >= map_.size()) map_.resize(slot + 1, kNone);
    if (map_[slot] == kNone) {
      map_[slot] = static_cast<std::uint32_t>(order_.size());
      order_.push_back(slot);
    }
    return map_[slot];
  }
  const std::vector<std::uint32_t>& order() const { return order_; }

 private:
  std::vector<std::uint32_t> map_;
  std::vector<std::uint32_t> order_;
};

class BlobWriter {
 public:
  BlobWriter(const PeerTable& peers, const KeyTable& keys, const DocState& state)
      : peers_(peers), keys_(keys), state_(state) {}

  std::vector<std::uint8_t> write(format::Mode mode, std::span<const Change* const> changes) {
    std::vector<std::uint8_t> change_bytes;
    codec::ByteWriter cw(change_bytes);
    cw.uleb(changes.size());
    for (const Change* c : changes) write_change(cw, *c);

    std::vector<std::uint8_t> container_bytes;
    codec::ByteWriter kw(container_bytes);
    // Writing a container may number new peers and keys, never new containers.
    kw.uleb(containers_.order().size());
    for (std::uint32_t slot : containers_.order()) write_container(kw, state_.slot(slot).key);

    std::vector<std::uint8_t> out;
    out.reserve(format::kHeaderBytes + 16 + change_bytes.size() + container_bytes.size());
    codec::ByteWriter w(out);
    for (std::uint8_t b : format::kMagic) w.u8(b);
    w.u8(format::kVersion);
    w.u8(static_cast<std::uint8_t>(mode));
    w.u32_le(0);  // checksum, filled below
    w.uleb(peer_ids_.order().size());
    for (std::uint32_t p : peer_ids_.order()) w.u64_le(peers_.id(p));
    w.uleb(key_ids_.order().size());
    for (std::uint32_t k : key_ids_.order()) w.text(keys_.text(k));
    out.insert(out.end(), container_bytes.begin(), container_bytes.end());
    out.insert(out.end(), change_bytes.begin(), change_bytes.end());
    std::uint32_t crc = codec::crc32(std::span(out).subspan(format::kHeaderBytes));
    for (int i = 0; i < 4; ++i) out[6 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return out;
  }

 private:
  void write_container(codec::ByteWriter& w, const ContainerKey& key) {
    std::uint8_t tag = static_cast<std::uint8_t>(key.kind) | (key.root ? format::kContainerRootBit : 0);
    w.u8(tag);
    if (key.root) {
      w.uleb(key_ids_(key.name));
    } else {
      w.uleb(peer_ids_(key.creator.peer));
      w.uleb(static_cast<std::uint32_t>(key.creator.counter));
    }
  }

  void write_change(codec::ByteWriter& w, const Change& c) {
    w.uleb(peer_ids_(c.peer));
    w.uleb(static_cast<std::uint32_t>(c.counter));
    w.uleb(c.lamport);
    w.uleb(c.deps.size());
    for (const Id& d : c.deps) {
      w.uleb(peer_ids_(d.peer));
      w.uleb(static_cast<std::uint32_t>(d.counter));
    }
    w.uleb(c.ops.size());
    for (const Op& op : c.ops) write_op(w, op);
  }

  void write_op(codec::ByteWriter& w, const Op& op) {
    w.u8(static_cast<std::uint8_t>(op.kind));
    w.uleb(containers_(op.container));
    switch (op.kind) {
      case OpKind::MapSet:
        w.uleb(key_ids_(op.key));
        write_value(w, op.values.front());
        break;
      case OpKind::MapErase:
        w.uleb(key_ids_(op.key));
        break;
      case OpKind::ListInsert:
        if (op.origin.is_none()) {
          w.uleb(0);
        } else {
          w.uleb(std::uint64_t(peer_ids_(op.origin.peer)) + 1);
          w.uleb(static_cast<std::uint32_t>(op.origin.counter));
        }
        w.uleb(op.values.size());
        for (const Val& v : op.values) write_value(w, v);
        break;
      case OpKind::ListErase:
        w.uleb(op.spans.size());
        for (const IdSpan& s : op.spans) {
          w.uleb(peer_ids_(s.peer));
          w.uleb(static_cast<std::uint32_t>(s.counter));
          w.uleb(static_cast<std::uint32_t>(s.len));
        }
        break;
      case OpKind::RootCreate:
      case OpKind::RootDelete:
        break;
    }
  }

  void write_value(codec::ByteWriter& w, const Val& v) {
    using format::ValueTag;
    auto tag = [&](ValueTag t) { w.u8(static_cast<std::uint8_t>(t)); };
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            tag(ValueTag::Null);
          } else if constexpr (std::is_same_v<T, bool>) {
            tag(x ? ValueTag::True : ValueTag::False);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            tag(ValueTag::Int);
            w.sleb64(x);
          } else if constexpr (std::is_same_v<T, double>) {
            tag(ValueTag::Double);
            w.f64_le(x);
          } else if constexpr (std::is_same_v<T, std::string>) {
            tag(ValueTag::String);
            w.text(x);
          } else if constexpr (std::is_same_v<T, NewContainer>) {
            tag(x.kind == ContainerKind::Map ? ValueTag::NewMap : ValueTag::NewList);
          } else {
            tag(ValueTag::Link);
            w.uleb(containers_(x.slot));
          }
        },
        v);
  }

  const PeerTable& peers_;
  const KeyTable& keys_;
  const DocState& state_;
  Renumber peer_ids_, key_ids_, containers_;
};

}  // namespace

std::vector<std::uint8_t> encode_blob(format::Mode mode, std::span<const Change* const> changes, const PeerTable& peers,
                                      const KeyTable& keys, const DocState& state) {
  return BlobWriter(peers, keys, state).write(mode, changes);
}

}  // namespace crdt::detail
