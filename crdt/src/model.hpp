#pragma once
// The internal vocabulary shared by the history and the state. Peers are
// referred to by their slot in the document's peer table, map keys by their
// slot in its key table and texts by their id in its string pool, so that
// operations stay small; anything that decides an order across replicas
// compares the real 64-bit peer ids.
#include <cstdint>
#include <cstring>

#include "crdt/types.hpp"
#include "text/string_pool.hpp"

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

// Erased marks a deleted map entry in the state; no op carries it.
enum class ValKind : std::uint8_t { Null, Bool, Int, Double, String, NewContainer, Link, Erased };

// A value in 12 bytes with nothing allocated: texts live in the string pool.
// A NewContainer value creates a child container (its id is the op's id);
// a Link points an entry or element at an existing container (by slot in
// the state, by table index in a decoded blob), which is how the state
// holds child containers and how undo restores a replaced one. The 64-bit
// payload is kept as two halves so that the value needs only 4-byte
// alignment and packs tightly into map entries and list elements.
struct Val {
  ValKind kind = ValKind::Null;
  std::uint8_t small = 0;  // Bool: the value; NewContainer: the ContainerKind
  std::uint32_t lo = 0;    // Int: the integer; Double: its bits; String: text id; Link: container
  std::uint32_t hi = 0;

  static Val with_bits(ValKind kind, std::uint8_t small, std::uint64_t bits) {
    return {kind, small, static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  }
  static Val null() { return {}; }
  static Val erased() { return {ValKind::Erased, 0, 0, 0}; }
  static Val boolean(bool b) { return {ValKind::Bool, static_cast<std::uint8_t>(b), 0, 0}; }
  static Val integer(std::int64_t v) { return with_bits(ValKind::Int, 0, static_cast<std::uint64_t>(v)); }
  static Val number(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return with_bits(ValKind::Double, 0, b);
  }
  static Val text(StrId id) { return {ValKind::String, 0, id, 0}; }
  static Val new_container(ContainerKind k) { return {ValKind::NewContainer, static_cast<std::uint8_t>(k), 0, 0}; }
  static Val link(std::uint32_t container) { return {ValKind::Link, 0, container, 0}; }

  std::uint64_t bits() const { return std::uint64_t(hi) << 32 | lo; }
  bool as_bool() const { return small != 0; }
  std::int64_t as_int() const { return static_cast<std::int64_t>(bits()); }
  double as_double() const {
    const std::uint64_t b = bits();
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
  }
  StrId as_text() const { return lo; }
  bool is_new_container() const { return kind == ValKind::NewContainer; }
  ContainerKind container_kind() const { return static_cast<ContainerKind>(small); }
  bool is_link() const { return kind == ValKind::Link; }
  std::uint32_t link_target() const { return lo; }
  void relink(std::uint32_t container) { lo = container; }

  friend bool operator==(const Val&, const Val&) = default;
};
static_assert(sizeof(Val) == 12, "values are stored per map entry, list element and inserted element");

enum class OpKind : std::uint8_t { MapSet = 0, MapErase = 1, ListInsert = 2, ListErase = 3, RootCreate = 4, RootDelete = 5 };

inline constexpr std::uint8_t kOpKindCount = 6;

}  // namespace crdt::detail
