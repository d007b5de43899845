#pragma once
// Handles to the containers of a document. A handle is a small value (the
// document and the container's slot); it stays valid as long as its
// document lives, and never owns anything.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "crdt/result.hpp"
#include "crdt/types.hpp"

namespace crdt {

namespace detail {
class DocImpl;
}

class Map;
class List;

// What a map entry or list element holds: a primitive value or a child container.
using Item = std::variant<Scalar, Map, List>;

// Identity of a container that holds across replicas: a root container is
// named by kind and name; any other by the operation that created it.
struct ContainerRef {
  ContainerKind kind = ContainerKind::Map;
  bool root = false;
  std::string name;  // root containers
  OpId creator;      // child containers
};

// Writing through a handle is const: the handle only points at the state.
class ContainerBase {
 public:
  ContainerKind kind() const;
  ContainerRef ref() const;
  // False when a root container was deleted, or a child container is no
  // longer reachable from a visible root (its entry was overwritten or its
  // element deleted).
  bool is_attached() const;
  // Internal slot of this container in its document; stable for the
  // document's life (the bindings use it as a handle).
  std::uint32_t slot() const { return slot_; }

 protected:
  ContainerBase(detail::DocImpl* doc, std::uint32_t slot) : doc_(doc), slot_(slot) {}
  detail::DocImpl* doc_;
  std::uint32_t slot_;
  friend class detail::DocImpl;
};

class Map : public ContainerBase {
 public:
  std::optional<Item> get(std::string_view key) const;
  bool contains(std::string_view key) const;
  // Visible keys, in the order of their first write (by Lamport order, then peer).
  std::vector<std::string> keys() const;
  std::size_t size() const;

  Status set(std::string_view key, Scalar value) const;
  Result<Map> set_map(std::string_view key) const;
  Result<List> set_list(std::string_view key) const;
  // Deleting a key that is absent changes nothing and succeeds.
  Status erase(std::string_view key) const;

 private:
  using ContainerBase::ContainerBase;
  friend class detail::DocImpl;
};

class List : public ContainerBase {
 public:
  std::size_t size() const;
  std::optional<Item> get(std::size_t index) const;

  // Insert before the element at `index`; `index == size()` appends.
  Status insert(std::size_t index, Scalar value) const;
  Result<Map> insert_map(std::size_t index) const;
  Result<List> insert_list(std::size_t index) const;
  Status push(Scalar value) const { return insert(size(), std::move(value)); }
  // Deletes `count` elements from `index` on; the range must lie inside the list.
  Status erase(std::size_t index, std::size_t count) const;
  // Moves the element at `from` so that it stands at `to` afterwards. A
  // child container moves itself rather than a copy, so what peers write
  // into it meanwhile is kept wherever it ends up; two peers moving it at
  // once leave it in both places.
  Status move(std::size_t from, std::size_t to) const;

 private:
  using ContainerBase::ContainerBase;
  friend class detail::DocImpl;
};

}  // namespace crdt
