#pragma once
#include <cstdint>

#include "model.hpp"

namespace crdt::detail {

// Identity of a container across replicas (slots are per document).
struct ContainerKey {
  ContainerKind kind = ContainerKind::Map;
  bool root = false;
  std::uint32_t name = 0;  // root: key slot of its name
  Id creator;              // child: the op that created it
  friend bool operator==(const ContainerKey&, const ContainerKey&) = default;
};

}  // namespace crdt::detail
