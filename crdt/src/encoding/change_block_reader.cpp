/*
 * Parses one change block into the shared ChangeBatch: tables, containers, then changes with their
 * ops. Indices on the wire refer to the block's own tables and are translated to the numbers used
 * by the document or the batch. An error is recorded in the ByteReader, which makes the loops stop
 * and read return it at the end. The batch may by then hold part of the block, so a caller must
 * not use it after a failure.
 */
#include <algorithm>
#include <limits>

#include "encoding/change_block.hpp"
#include "encoding/format.hpp"

namespace crdt::detail {

namespace {
// Both limits are 64 bits wide so that sums are compared with them before being narrowed.
constexpr std::uint64_t kMaxCounter = std::numeric_limits<Counter>::max();
constexpr std::uint64_t kMaxLamport = std::numeric_limits<Lamport>::max();
}  // namespace

Status ChangeBlockReader::read(std::span<const std::uint8_t> block) {
  codec::ByteReader r(block);
  SectionTablesReader tables;
  tables.read(r, peers_, keys_);
  // Maps the block's container indices to batch numbers. If it holds 0, 5, then index 1 in this
  // block means container 5 of the batch.
  std::vector<std::uint32_t> containers;
  std::size_t n = r.count(2, "container");
  containers.reserve(n);
  for (std::size_t i = 0; i < n && !r.failed(); ++i) {
    ContainerKey key = tables.container_key(r);
    if (!r.failed()) containers.push_back(number_(key));
  }
  n = r.count(5, "change");
  for (std::size_t i = 0; i < n && !r.failed(); ++i) read_change(r, tables, containers);
  if (!r.failed() && !r.at_end()) r.fail(Errc::Malformed, "bytes after the last change");
  if (r.failed()) return r.error();
  return Ok{};
}

void ChangeBlockReader::read_change(codec::ByteReader& r, SectionTablesReader& t,
                                    std::span<const std::uint32_t> containers) {
  const std::uint32_t peer = t.peer(r);
  const Counter counter = read_counter(r);
  const auto lamport = static_cast<Lamport>(r.uleb_max(kMaxLamport, "lamport"));
  std::size_t deps = r.count(2, "dependency");
  deps_.clear();
  for (std::size_t i = 0; i < deps && !r.failed(); ++i) {
    Id d;
    d.peer = t.peer(r);
    d.counter = read_counter(r);
    deps_.push_back(d);
  }
  std::size_t ops = r.count(2, "operation");
  // A change takes its length from its ops, so one without ops would cover no counters.
  if (!r.failed() && ops == 0) r.fail(Errc::Malformed, "change without operations");
  if (r.failed()) return;
  // The change is opened once its header has been read whole, so a broken header adds nothing to
  // the store.
  out_.store.begin_change(peer, counter, lamport, deps_);
  // From counter 10, a map write followed by an insertion of three elements moves next to 11 and
  // then 14, which makes len 4.
  std::uint64_t next = static_cast<std::uint64_t>(counter);
  for (std::size_t i = 0; i < ops && !r.failed(); ++i) read_op(r, t, containers, next);
  if (r.failed()) return;
  const std::uint64_t len = next - static_cast<std::uint64_t>(counter);
  // The length is known only after the ops are read. Lamport times advance with the counters, so
  // the whole change has to stay in range, not just its start.
  if (std::uint64_t(lamport) + len > kMaxLamport) r.fail(Errc::LimitExceeded, "change exceeds the Lamport range");
}

// Reads an op and adds it to the open change, unless it fails or would run
// past the counter range (`next`: the counter after the change so far).
void ChangeBlockReader::read_op(codec::ByteReader& r, SectionTablesReader& t,
                                std::span<const std::uint32_t> containers, std::uint64_t& next) {
  const std::uint8_t kind = r.u8();
  if (!r.failed() && kind >= kOpKindCount) r.fail(Errc::Malformed, "unknown operation kind");
  const std::uint32_t container_at = read_index(r, containers.size(), "container index");
  if (r.failed()) return;
  const std::uint32_t container = containers[container_at];
  ChangeStore& store = out_.store;
  // Claims len counters before the op is stored. An insertion takes one per element; the other
  // kinds take one, even a deletion of many elements. It also returns false if an earlier read
  // failed, which is why the map cases need no check of their own.
  auto fits = [&](std::uint64_t len) {
    if (next + len > kMaxCounter) r.fail(Errc::LimitExceeded, "change exceeds the counter range");
    next += len;
    return !r.failed();
  };
  switch (static_cast<OpKind>(kind)) {
    case OpKind::MapSet: {
      const std::uint32_t key = t.key(r);
      const Val v = read_value(r, containers);
      if (fits(1)) store.add_map_set(container, key, v);
      return;
    }
    case OpKind::MapErase: {
      const std::uint32_t key = t.key(r);
      if (fits(1)) store.add_map_erase(container, key);
      return;
    }
    case OpKind::ListInsert: {
      Id origin;
      // The limit is the peer count itself, because 0 stands for no origin. With three peers, 0 to
      // 3 are accepted and 3 means peer index 2.
      const std::uint64_t origin_peer = r.uleb_max(t.peer_count(), "origin peer index");
      if (!r.failed() && origin_peer != 0) {
        origin.peer = t.peer_at(origin_peer - 1);
        origin.counter = read_counter(r);
      }
      const std::size_t n = r.count(1, "element");
      if (!r.failed() && n == 0) r.fail(Errc::Malformed, "insertion without elements");
      // The scratch vector is cleared, not replaced, so its memory serves the next insertion.
      values_.clear();
      for (std::size_t i = 0; i < n && !r.failed(); ++i) values_.push_back(read_value(r, containers));
      if (!r.failed() && fits(n)) store.add_list_insert(container, origin, values_);
      return;
    }
    case OpKind::ListErase: {
      const std::size_t n = r.count(3, "span");
      if (!r.failed() && n == 0) r.fail(Errc::Malformed, "deletion without elements");
      spans_.clear();
      for (std::size_t i = 0; i < n && !r.failed(); ++i) spans_.push_back(t.id_span(r));
      if (!r.failed() && fits(1)) store.add_list_erase(container, spans_);
      return;
    }
    case OpKind::RootCreate:
    case OpKind::RootDelete:
      if (fits(1)) store.add_root_op(static_cast<OpKind>(kind), container);
      return;
  }
}

// On failure this returns a placeholder value, so callers have to look at the reader before
// storing it.
Val ChangeBlockReader::read_value(codec::ByteReader& r, std::span<const std::uint32_t> containers) {
  using format::ValueTag;
  const std::uint8_t tag = r.u8();
  if (r.failed()) return {};
  if (tag >= format::kValueTagCount) {
    r.fail(Errc::Malformed, "unknown value tag");
    return {};
  }
  switch (static_cast<ValueTag>(tag)) {
    case ValueTag::Null:
      return Val::null();
    case ValueTag::False:
      return Val::boolean(false);
    case ValueTag::True:
      return Val::boolean(true);
    case ValueTag::Int:
      return Val::integer(r.sleb64());
    case ValueTag::Double:
      return Val::number(r.f64_le());
    case ValueTag::String: {
      std::string_view text = r.text();
      // Text enters the pool only when it was read completely.
      return r.failed() ? Val::null() : Val::text(strings_.add(text));
    }
    case ValueTag::NewMap:
      return Val::new_container(ContainerKind::Map);
    case ValueTag::NewList:
      return Val::new_container(ContainerKind::List);
    case ValueTag::Link: {
      // The index is checked against the block's containers before it is translated to a batch
      // number.
      const std::uint32_t at = read_index(r, containers.size(), "link");
      return r.failed() ? Val::null() : Val::link(containers[at]);
    }
  }
  return {};
}

}  // namespace crdt::detail
