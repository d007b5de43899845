/*
 * Forwards the calls on map and list handles to the document implementation, adding the handle's
 * slot. Nothing is cached here, so every read asks the document again. Scalars pass through
 * `value_of` before a write; a child container is made by writing a new-container value and then
 * asking the document for the handle of its newest child.
 */
#include "crdt/container.hpp"

#include "doc_impl.hpp"

namespace crdt {

ContainerKind ContainerBase::kind() const { return doc_->state().slot(slot_).key.kind; }

// Describes the container without its slot number: a root by its name, a child by the operation
// that created it.
ContainerRef ContainerBase::ref() const {
  const auto& key = doc_->state().slot(slot_).key;
  ContainerRef r;
  r.kind = key.kind;
  r.root = key.root;
  if (key.root) {
    r.name = doc_->keys().text(key.name);
  } else {
    // The key holds the document's internal number for the peer, so it is mapped back to the full
    // peer id here.
    r.creator = OpId{doc_->peers().id(key.creator.peer), key.creator.counter};
  }
  return r;
}

bool ContainerBase::is_attached() const { return doc_->state().attached(slot_); }

std::optional<Item> Map::get(std::string_view key) const { return doc_->map_get(slot_, key); }
bool Map::contains(std::string_view key) const { return get(key).has_value(); }
std::vector<std::string> Map::keys() const { return doc_->map_keys(slot_); }
std::size_t Map::size() const { return doc_->map_size(slot_); }
Status Map::set(std::string_view key, Scalar value) const {
  auto v = doc_->value_of(value);
  // A scalar that cannot be converted is reported before anything is written, so the map stays as
  // it was.
  if (!v) return v.error();
  return doc_->map_set(slot_, key, *v);
}

Result<Map> Map::set_map(std::string_view key) const {
  if (auto s = doc_->map_set(slot_, key, detail::Val::new_container(ContainerKind::Map)); !s) return s.error();
  // `newest_child` is told only the kind, not the key, so it has to run directly after the
  // successful write; another container created in between would be returned instead.
  return doc_->map_handle(doc_->newest_child(ContainerKind::Map));
}

Result<List> Map::set_list(std::string_view key) const {
  if (auto s = doc_->map_set(slot_, key, detail::Val::new_container(ContainerKind::List)); !s) return s.error();
  return doc_->list_handle(doc_->newest_child(ContainerKind::List));
}

Status Map::erase(std::string_view key) const { return doc_->map_erase(slot_, key); }

std::size_t List::size() const { return doc_->list_size(slot_); }
std::optional<Item> List::get(std::size_t index) const { return doc_->list_get(slot_, index); }
Status List::insert(std::size_t index, Scalar value) const {
  auto v = doc_->value_of(value);
  if (!v) return v.error();
  return doc_->list_insert(slot_, index, *v);
}

Result<Map> List::insert_map(std::size_t index) const {
  // Same two steps as `Map::set_map`: a failed insert returns its error before `newest_child`
  // could pick up an older container.
  if (auto s = doc_->list_insert(slot_, index, detail::Val::new_container(ContainerKind::Map)); !s) return s.error();
  return doc_->map_handle(doc_->newest_child(ContainerKind::Map));
}

Result<List> List::insert_list(std::size_t index) const {
  if (auto s = doc_->list_insert(slot_, index, detail::Val::new_container(ContainerKind::List)); !s) return s.error();
  return doc_->list_handle(doc_->newest_child(ContainerKind::List));
}

Status List::erase(std::size_t index, std::size_t count) const { return doc_->list_erase(slot_, index, count); }
Status List::move(std::size_t from, std::size_t to) const { return doc_->list_move(slot_, from, to); }

}  // namespace crdt
