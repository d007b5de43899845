#pragma once
// Reading change blocks: the unit that an update is made of and a snapshot's
// history is cut into. Each block carries its own tables; the blocks of one
// blob share one container table in the batch they are read into.
#include <cstdint>
#include <span>
#include <vector>

#include "codec/byte_reader.hpp"
#include "crdt/result.hpp"
#include "encoding/section_tables.hpp"
#include "history/change_batch.hpp"
#include "text/string_pool.hpp"

namespace crdt::detail {

class ChangeBlockReader {
 public:
  ChangeBlockReader(PeerTable& peers, KeyTable& keys, StringPool& strings, ChangeBatch& out)
      : peers_(peers), keys_(keys), strings_(strings), out_(out), number_(out.containers) {}

  // `block` holds exactly one block.
  Status read(std::span<const std::uint8_t> block);

 private:
  void read_change(codec::ByteReader& r, SectionTablesReader& t, std::span<const std::uint32_t> containers);
  void read_op(codec::ByteReader& r, SectionTablesReader& t, std::span<const std::uint32_t> containers,
               std::uint64_t& next);
  Val read_value(codec::ByteReader& r, std::span<const std::uint32_t> containers);

  PeerTable& peers_;
  KeyTable& keys_;
  StringPool& strings_;
  ChangeBatch& out_;
  ContainerNumbering number_;
  // Scratch space reused by every change and op.
  std::vector<Id> deps_;
  std::vector<Val> values_;
  std::vector<IdSpan> spans_;
};

}  // namespace crdt::detail
