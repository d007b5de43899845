#pragma once
// Basic vocabulary shared by the whole public API. See docs/glossary.md.
#include <cstdint>
#include <string>
#include <variant>

namespace crdt {

using PeerId = std::uint64_t;
// Per-peer operation counter; a peer's n-th operation has counter n - 1.
using Counter = std::int32_t;
using Lamport = std::uint32_t;

struct OpId {
  PeerId peer = 0;
  Counter counter = 0;
  friend bool operator==(const OpId&, const OpId&) = default;
};

enum class ContainerKind : std::uint8_t { Map = 0, List = 1 };

const char* container_kind_name(ContainerKind kind);

// A primitive value stored in a map entry or a list element.
// std::monostate is JSON null.
using Scalar = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

// Limits that keep hostile input from exhausting memory or the stack.
inline constexpr std::size_t kMaxNestingDepth = 128;    // containers inside containers
inline constexpr std::size_t kMaxBlobBytes = 1u << 30;  // one snapshot or update

}  // namespace crdt
