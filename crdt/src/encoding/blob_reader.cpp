#include <algorithm>
#include <cstring>
#include <limits>

#include "codec/byte_reader.hpp"
#include "codec/crc32.hpp"
#include "encoding/blob.hpp"

namespace crdt::detail {

namespace {

constexpr std::uint64_t kMaxCounter = std::numeric_limits<Counter>::max();
constexpr std::uint64_t kMaxLamport = std::numeric_limits<Lamport>::max();

class BlobReader {
 public:
  BlobReader(std::span<const std::uint8_t> body, PeerTable& peers, KeyTable& keys)
      : r_(body), peers_(peers), keys_(keys) {}

  Result<DecodedBlob> read(format::Mode mode) {
    DecodedBlob blob;
    blob.mode = mode;
    read_peers();
    read_keys();
    auto containers = std::make_shared<std::vector<ContainerKey>>();
    read_containers(*containers);
    std::size_t n = r_.count(5, "change");
    if (!r_.failed()) blob.changes.reserve(n);
    for (std::size_t i = 0; i < n && !r_.failed(); ++i) {
      RemoteChange rc;
      rc.containers = containers;
      read_change(rc.change, containers->size());
      blob.changes.push_back(std::move(rc));
    }
    if (!r_.failed() && !r_.at_end()) r_.fail(Errc::Malformed, "bytes after the last change");
    if (r_.failed()) return r_.error();
    return blob;
  }

 private:
  // An index into a table of `size` entries.
  std::uint32_t index(std::size_t size, const char* what) {
    std::uint64_t v = r_.uleb();
    if (r_.failed()) return 0;
    if (v >= size) {
      r_.fail(Errc::Malformed, std::string(what) + " out of range");
      return 0;
    }
    return static_cast<std::uint32_t>(v);
  }
  std::uint32_t peer() {
    std::uint32_t i = index(peer_slots_.size(), "peer index");
    return r_.failed() ? 0 : peer_slots_[i];
  }
  std::uint32_t key() {
    std::uint32_t i = index(key_slots_.size(), "key index");
    return r_.failed() ? 0 : key_slots_[i];
  }
  Counter counter() { return static_cast<Counter>(r_.uleb_max(kMaxCounter, "counter")); }

  void read_peers() {
    std::size_t n = r_.count(8, "peer");
    peer_slots_.reserve(n);
    for (std::size_t i = 0; i < n && !r_.failed(); ++i) peer_slots_.push_back(peers_.intern(r_.u64_le()));
  }

  void read_keys() {
    std::size_t n = r_.count(1, "key");
    key_slots_.reserve(n);
    for (std::size_t i = 0; i < n && !r_.failed(); ++i) {
      std::string_view k = r_.text();
      if (!r_.failed()) key_slots_.push_back(keys_.intern(k));
    }
  }

  void read_containers(std::vector<ContainerKey>& out) {
    std::size_t n = r_.count(2, "container");
    out.reserve(n);
    for (std::size_t i = 0; i < n && !r_.failed(); ++i) {
      std::uint8_t tag = r_.u8();
      if (tag > 3) {
        r_.fail(Errc::Malformed, "unknown container tag");
        return;
      }
      ContainerKey k;
      k.kind = static_cast<ContainerKind>(tag & 1);
      k.root = (tag & format::kContainerRootBit) != 0;
      if (k.root) {
        k.name = key();
      } else {
        k.creator.peer = peer();
        k.creator.counter = counter();
      }
      out.push_back(k);
    }
  }

  void read_change(Change& c, std::size_t container_count) {
    c.peer = peer();
    c.counter = counter();
    c.lamport = static_cast<Lamport>(r_.uleb_max(kMaxLamport, "lamport"));
    std::size_t deps = r_.count(2, "dependency");
    c.deps.reserve(deps);
    for (std::size_t i = 0; i < deps && !r_.failed(); ++i) {
      Id d;
      d.peer = peer();
      d.counter = counter();
      c.deps.push_back(d);
    }
    std::size_t ops = r_.count(2, "operation");
    if (!r_.failed() && ops == 0) r_.fail(Errc::Malformed, "change without operations");
    c.ops.reserve(ops);
    std::uint64_t next = static_cast<std::uint64_t>(c.counter);
    for (std::size_t i = 0; i < ops && !r_.failed(); ++i) {
      Op op;
      op.counter = static_cast<Counter>(std::min<std::uint64_t>(next, kMaxCounter));
      read_op(op, container_count);
      next += static_cast<std::uint64_t>(op.len());
      if (next > kMaxCounter) r_.fail(Errc::LimitExceeded, "change exceeds the counter range");
      c.ops.push_back(std::move(op));
    }
    if (r_.failed()) return;
    c.len = static_cast<Counter>(next - static_cast<std::uint64_t>(c.counter));
    if (std::uint64_t(c.lamport) + std::uint64_t(c.len) > kMaxLamport) {
      r_.fail(Errc::LimitExceeded, "change exceeds the Lamport range");
    }
  }

  void read_op(Op& op, std::size_t container_count) {
    std::uint8_t kind = r_.u8();
    if (kind >= kOpKindCount) {
      r_.fail(Errc::Malformed, "unknown operation kind");
      return;
    }
    op.kind = static_cast<OpKind>(kind);
    op.container = index(container_count, "container index");
    switch (op.kind) {
      case OpKind::MapSet:
        op.key = key();
        op.values.push_back(value(container_count));
        break;
      case OpKind::MapErase:
        op.key = key();
        break;
      case OpKind::ListInsert: {
        std::uint64_t origin_peer = r_.uleb_max(peer_slots_.size(), "origin peer index");
        if (!r_.failed() && origin_peer != 0) {
          op.origin.peer = peer_slots_[origin_peer - 1];
          op.origin.counter = counter();
        }
        std::size_t n = r_.count(1, "element");
        if (!r_.failed() && n == 0) r_.fail(Errc::Malformed, "insertion without elements");
        op.values.reserve(n);
        for (std::size_t i = 0; i < n && !r_.failed(); ++i) op.values.push_back(value(container_count));
        break;
      }
      case OpKind::ListErase: {
        std::size_t n = r_.count(3, "span");
        if (!r_.failed() && n == 0) r_.fail(Errc::Malformed, "deletion without elements");
        op.spans.reserve(n);
        for (std::size_t i = 0; i < n && !r_.failed(); ++i) {
          IdSpan s;
          s.peer = peer();
          s.counter = counter();
          std::uint64_t len = r_.uleb_max(kMaxCounter, "span length");
          if (!r_.failed() && (len == 0 || std::uint64_t(s.counter) + len > kMaxCounter)) {
            r_.fail(Errc::Malformed, "span length out of range");
          }
          s.len = static_cast<Counter>(len);
          op.spans.push_back(s);
        }
        break;
      }
      case OpKind::RootCreate:
      case OpKind::RootDelete:
        break;
    }
  }

  Val value(std::size_t container_count) {
    using format::ValueTag;
    std::uint8_t tag = r_.u8();
    if (r_.failed()) return {};
    if (tag >= format::kValueTagCount) {
      r_.fail(Errc::Malformed, "unknown value tag");
      return {};
    }
    switch (static_cast<ValueTag>(tag)) {
      case ValueTag::Null:
        return std::monostate{};
      case ValueTag::False:
        return false;
      case ValueTag::True:
        return true;
      case ValueTag::Int:
        return r_.sleb64();
      case ValueTag::Double:
        return r_.f64_le();
      case ValueTag::String:
        return std::string(r_.text());
      case ValueTag::NewMap:
        return NewContainer{ContainerKind::Map};
      case ValueTag::NewList:
        return NewContainer{ContainerKind::List};
      case ValueTag::Link:
        return ContainerLink{index(container_count, "link")};
    }
    return {};
  }

  codec::ByteReader r_;
  PeerTable& peers_;
  KeyTable& keys_;
  std::vector<std::uint32_t> peer_slots_;
  std::vector<std::uint32_t> key_slots_;
};

}  // namespace

Result<DecodedBlob> decode_blob(std::span<const std::uint8_t> bytes, PeerTable& peers, KeyTable& keys) {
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
  if (version == 0) return make_error(Errc::Malformed, "format version 0");
  const std::uint8_t mode = bytes[5];
  if (mode != static_cast<std::uint8_t>(format::Mode::Snapshot) && mode != static_cast<std::uint8_t>(format::Mode::Updates)) {
    return make_error(Errc::Malformed, "unknown blob mode " + std::to_string(mode));
  }
  std::uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= std::uint32_t(bytes[6 + i]) << (8 * i);
  auto body = bytes.subspan(format::kHeaderBytes);
  if (codec::crc32(body) != stored) return make_error(Errc::ChecksumMismatch, "checksum does not match the content");
  return BlobReader(body, peers, keys).read(static_cast<format::Mode>(mode));
}

}  // namespace crdt::detail
