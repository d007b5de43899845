/*
 * Writes and reads the peer and key tables of a section, and the indices and container identities
 * that refer to them. When writing, asking for an index is what numbers a slot, so a section's
 * content is encoded before write puts out the finished tables. When reading, read has to run
 * first, because the later lookups index the slot vectors it fills. Failures stay in the
 * ByteReader, and a value returned after one is only a placeholder.
 */
#include "encoding/section_tables.hpp"

#include <limits>
#include <string>

#include "encoding/format.hpp"

namespace crdt::detail {

std::uint32_t read_index(codec::ByteReader& r, std::size_t size, const char* what) {
  std::uint64_t v = r.uleb();
  if (r.failed()) return 0;
  // Compared at full 64-bit width before the cast below: 2^32 would otherwise pass as index 0. An
  // empty table refuses every index.
  if (v >= size) {
    r.fail(Errc::Malformed, std::string(what) + " out of range");
    return 0;
  }
  return static_cast<std::uint32_t>(v);
}

Counter read_counter(codec::ByteReader& r) {
  return static_cast<Counter>(r.uleb_max(std::numeric_limits<Counter>::max(), "counter"));
}

void SectionTablesWriter::container_key(codec::ByteWriter& w, const ContainerKey& key) {
  // Both facts share one byte: a root list is 1 | 2 = 3, a child list 1, a child map 0.
  w.u8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(key.kind) | (key.root ? format::kContainerRootBit : 0)));
  if (key.root) {
    w.uleb(keys_(key.name));
  } else {
    w.uleb(peers_(key.creator.peer));
    w.uleb(static_cast<std::uint32_t>(key.creator.counter));
  }
}

void SectionTablesWriter::write(codec::ByteWriter& w, const PeerTable& peers, const KeyTable& keys) const {
  w.uleb(peers_.order().size());
  // The order gives each entry its number, so the entry at position i is the slot numbered i. The
  // peer's id is written rather than its slot, which means something only inside this document's
  // table.
  for (std::uint32_t p : peers_.order()) w.u64_le(peers.id(p));
  w.uleb(keys_.order().size());
  for (std::uint32_t k : keys_.order()) w.text(keys.text(k));
}

void SectionTablesReader::read(codec::ByteReader& r, PeerTable& peers, KeyTable& keys) {
  std::size_t n = r.count(8, "peer");
  peer_slots_.reserve(n);
  for (std::size_t i = 0; i < n && !r.failed(); ++i) peer_slots_.push_back(peers.intern(r.u64_le()));
  n = r.count(1, "key");
  key_slots_.reserve(n);
  for (std::size_t i = 0; i < n && !r.failed(); ++i) {
    std::string_view k = r.text();
    // The loop condition ran before this text was read, so its own failure has to be caught here
    // or a bad key would be interned.
    if (!r.failed()) key_slots_.push_back(keys.intern(k));
  }
}

std::uint32_t SectionTablesReader::peer(codec::ByteReader& r) {
  std::uint32_t i = read_index(r, peer_slots_.size(), "peer index");
  // After a failure the index is 0 and the table may be empty, so it must not be looked up.
  return r.failed() ? 0 : peer_slots_[i];
}

std::uint32_t SectionTablesReader::key(codec::ByteReader& r) {
  std::uint32_t i = read_index(r, key_slots_.size(), "key index");
  return r.failed() ? 0 : key_slots_[i];
}

ContainerKey SectionTablesReader::container_key(codec::ByteReader& r) {
  ContainerKey k;
  std::uint8_t tag = r.u8();
  if (!r.failed() && tag > 3) r.fail(Errc::Malformed, "unknown container tag");
  if (r.failed()) return k;
  k.kind = static_cast<ContainerKind>(tag & 1);
  k.root = (tag & format::kContainerRootBit) != 0;
  if (k.root) {
    k.name = key(r);
  } else {
    k.creator.peer = peer(r);
    k.creator.counter = read_counter(r);
  }
  return k;
}

IdSpan SectionTablesReader::id_span(codec::ByteReader& r) {
  constexpr std::uint64_t kMaxCounter = std::numeric_limits<Counter>::max();
  IdSpan s;
  s.peer = peer(r);
  s.counter = read_counter(r);
  const std::uint64_t len = r.uleb_max(kMaxCounter, "span length");
  // The sum is taken in 64 bits and may reach 2^31 - 1 but not pass it, so counter + len still
  // fits a Counter. From counter 2147483640, a length of 7 is accepted and 8 is refused.
  if (!r.failed() && (len == 0 || std::uint64_t(s.counter) + len > kMaxCounter)) {
    r.fail(Errc::Malformed, "span length out of range");
  }
  s.len = static_cast<Counter>(len);
  return s;
}

}  // namespace crdt::detail
