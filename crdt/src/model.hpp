#pragma once
// The internal vocabulary shared by the history and the state. Peers are
// referred to by their slot in the document's peer table and map keys by
// their slot in its key table, so that operations stay small; anything that
// decides an order across replicas compares the real 64-bit peer ids.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "crdt/types.hpp"

namespace crdt::detail {

inline constexpr std::uint32_t kNone = 0xffffffffu;

// An operation id with the peer as a slot of the document's peer table.
struct Id {
  std::uint32_t peer = kNone;
  Counter counter = 0;
  bool is_none() const { return peer == kNone; }
  friend bool operator==(const Id&, const Id&) = default;
};

// Total order of operations across replicas: Lamport time, then peer id.
struct Stamp {
  Lamport lamport = 0;
  PeerId peer = 0;
  friend auto operator<=>(const Stamp&, const Stamp&) = default;
};

// A run of element ids of one peer: [counter, counter + len).
struct IdSpan {
  std::uint32_t peer;
  Counter counter;
  Counter len;
};

struct NewContainer {
  ContainerKind kind;
  friend bool operator==(const NewContainer&, const NewContainer&) = default;
};
// Points an entry or element at an existing container (undo restores a
// child container this way, with everything written into it meanwhile).
struct ContainerLink {
  std::uint32_t slot;
  friend bool operator==(const ContainerLink&, const ContainerLink&) = default;
};

using Val = std::variant<std::monostate, bool, std::int64_t, double, std::string, NewContainer, ContainerLink>;

enum class OpKind : std::uint8_t { MapSet = 0, MapErase = 1, ListInsert = 2, ListErase = 3, RootCreate = 4, RootDelete = 5 };

inline constexpr std::uint8_t kOpKindCount = 6;

struct Op {
  OpKind kind = OpKind::MapSet;
  std::uint32_t container = 0;  // container slot
  Counter counter = 0;          // counter of the op's first id
  std::uint32_t key = 0;        // MapSet, MapErase: key slot
  Id origin;                    // ListInsert: the element it goes after (none: the head)
  std::vector<Val> values;      // MapSet: one value; ListInsert: the elements
  std::vector<IdSpan> spans;    // ListErase: the elements it deletes

  // How many counters the op takes: one per inserted element, else one.
  Counter len() const { return kind == OpKind::ListInsert ? static_cast<Counter>(values.size()) : 1; }
};

// One commit of one peer: consecutive counters and Lamport times.
struct Change {
  std::uint32_t peer = 0;
  Counter counter = 0;
  Lamport lamport = 0;
  std::vector<Id> deps;  // the frontier its author had seen
  std::vector<Op> ops;
  Counter len = 0;

  Counter end() const { return counter + len; }
  Lamport lamport_of(Counter c) const { return lamport + static_cast<Lamport>(c - counter); }
  Lamport lamport_end() const { return lamport + static_cast<Lamport>(len); }
};

}  // namespace crdt::detail
