#pragma once
// Changes from outside the document: decoded from a blob, or held back for
// missing dependencies. Their peers and keys are already slots of the
// document's tables and their texts ids of its pool; their containers (an
// op's container, Link values) are indices into `containers`, resolved to
// state slots only when applied.
#include <cstdint>
#include <vector>

#include "history/change_store.hpp"
#include "state/container_key.hpp"
#include "util/flat_map.hpp"

namespace crdt::detail {

struct ChangeBatch {
  ChangeStore store;
  std::vector<ContainerKey> containers;
};

// Numbers the containers of a batch: each identity gets one index.
class ContainerNumbering {
 public:
  explicit ContainerNumbering(std::vector<ContainerKey>& table) : table_(table) {}
  std::uint32_t operator()(const ContainerKey& key) {
    auto& index = key.root ? roots_ : children_[static_cast<std::size_t>(key.kind)];
    const std::uint64_t id =
        key.root ? (std::uint64_t(key.name) << 1 | static_cast<std::uint64_t>(key.kind))
                 : (std::uint64_t(key.creator.peer) << 32 | static_cast<std::uint32_t>(key.creator.counter));
    auto [at, added] = index.try_emplace(id, static_cast<std::uint32_t>(table_.size()));
    if (added) table_.push_back(key);
    return *at;
  }

 private:
  std::vector<ContainerKey>& table_;
  FlatMap<std::uint32_t> roots_, children_[2];  // children by kind
};

}  // namespace crdt::detail
