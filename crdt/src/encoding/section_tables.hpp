#pragma once
// The tables that open each section of a blob (a change block, the state
// section): the peers and texts it uses, numbered in order of first use so
// that the section refers to them by small indices and its bytes depend only
// on its content. Container identities are written against them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/byte_reader.hpp"
#include "codec/byte_writer.hpp"
#include "state/container_key.hpp"
#include "tables.hpp"
#include "util/flat_map.hpp"

namespace crdt::detail {

// Numbers slots of the document in order of first use inside one section
// (a small update touches few of a large document's slots: no table as
// large as the document). Once a section uses many slots, a plain array by
// slot takes over from the hash table: a quarter of its size per slot.
class Renumber {
 public:
  std::uint32_t operator()(std::uint32_t slot) {
    if (!dense_.empty()) return dense(slot);
    auto [at, added] = map_.try_emplace(slot, static_cast<std::uint32_t>(order_.size()));
    const std::uint32_t number = *at;
    if (added) {
      order_.push_back(slot);
      if (order_.size() == kDenseFrom) go_dense();  // drops the table `at` points into
    }
    return number;
  }
  const std::vector<std::uint32_t>& order() const { return order_; }

 private:
  static constexpr std::size_t kDenseFrom = 4096;
  static constexpr std::uint32_t kUnnumbered = ~std::uint32_t{0};
  std::uint32_t dense(std::uint32_t slot) {
    if (slot >= dense_.size()) {
      dense_.resize(std::max<std::size_t>(slot + 1, dense_.size() + dense_.size() / 2), kUnnumbered);
    }
    std::uint32_t& index = dense_[slot];
    if (index == kUnnumbered) {
      index = static_cast<std::uint32_t>(order_.size());
      order_.push_back(slot);
    }
    return index;
  }
  void go_dense() {
    std::uint32_t top = 0;
    for (std::uint32_t s : order_) top = std::max(top, s);
    dense_.assign(std::size_t{top} + 1, kUnnumbered);
    for (std::uint32_t i = 0; i < order_.size(); ++i) dense_[order_[i]] = i;
    map_ = {};
  }

  FlatMap<std::uint32_t> map_;
  std::vector<std::uint32_t> dense_;  // slot -> number, once many are numbered
  std::vector<std::uint32_t> order_;
};

class SectionTablesWriter {
 public:
  std::uint32_t peer(std::uint32_t slot) { return peers_(slot); }
  std::uint32_t key(std::uint32_t slot) { return keys_(slot); }
  void container_key(codec::ByteWriter& w, const ContainerKey& key);
  // Peer count and ids, then text count and texts.
  void write(codec::ByteWriter& w, const PeerTable& peers, const KeyTable& keys) const;

 private:
  Renumber peers_, keys_;
};

// Reads the tables, interning their peers and texts into the document's
// (invisible to readers of the document even when the rest fails), and
// resolves indices against them. Failures stick in the ByteReader.
class SectionTablesReader {
 public:
  void read(codec::ByteReader& r, PeerTable& peers, KeyTable& keys);
  std::uint32_t peer(codec::ByteReader& r);
  std::uint32_t key(codec::ByteReader& r);
  std::size_t peer_count() const { return peer_slots_.size(); }
  std::uint32_t peer_at(std::size_t index) const { return peer_slots_[index]; }
  ContainerKey container_key(codec::ByteReader& r);
  // A run of ids of one peer: peer index, first counter, length (at least 1).
  IdSpan id_span(codec::ByteReader& r);

 private:
  std::vector<std::uint32_t> peer_slots_;
  std::vector<std::uint32_t> key_slots_;
};

// An index into a table of `size` entries.
std::uint32_t read_index(codec::ByteReader& r, std::size_t size, const char* what);
// A counter: at most 2^31 - 1.
Counter read_counter(codec::ByteReader& r);

}  // namespace crdt::detail
