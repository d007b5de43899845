#include "crdt/container.hpp"

#include "doc_impl.hpp"

namespace crdt {

namespace {
detail::Val to_val(Scalar s) {
  return std::visit([](auto&& x) -> detail::Val { return std::move(x); }, std::move(s));
}
}  // namespace

ContainerKind ContainerBase::kind() const { return doc_->state().slot(slot_).key.kind; }

ContainerRef ContainerBase::ref() const {
  const auto& key = doc_->state().slot(slot_).key;
  ContainerRef r;
  r.kind = key.kind;
  r.root = key.root;
  if (key.root) {
    r.name = doc_->keys().text(key.name);
  } else {
    r.creator = OpId{doc_->peers().id(key.creator.peer), key.creator.counter};
  }
  return r;
}

bool ContainerBase::is_attached() const { return doc_->state().attached(slot_); }

std::optional<Item> Map::get(std::string_view key) const { return doc_->map_get(slot_, key); }
bool Map::contains(std::string_view key) const { return get(key).has_value(); }
std::vector<std::string> Map::keys() const { return doc_->map_keys(slot_); }
std::size_t Map::size() const { return doc_->map_size(slot_); }
Status Map::set(std::string_view key, Scalar value) const { return doc_->map_set(slot_, key, to_val(std::move(value))); }

Result<Map> Map::set_map(std::string_view key) const {
  if (auto s = doc_->map_set(slot_, key, detail::NewContainer{ContainerKind::Map}); !s) return s.error();
  return std::get<Map>(*doc_->map_get(slot_, key));
}

Result<List> Map::set_list(std::string_view key) const {
  if (auto s = doc_->map_set(slot_, key, detail::NewContainer{ContainerKind::List}); !s) return s.error();
  return std::get<List>(*doc_->map_get(slot_, key));
}

Status Map::erase(std::string_view key) const { return doc_->map_erase(slot_, key); }

std::size_t List::size() const { return doc_->list_size(slot_); }
std::optional<Item> List::get(std::size_t index) const { return doc_->list_get(slot_, index); }
Status List::insert(std::size_t index, Scalar value) const { return doc_->list_insert(slot_, index, to_val(std::move(value))); }

Result<Map> List::insert_map(std::size_t index) const {
  if (auto s = doc_->list_insert(slot_, index, detail::NewContainer{ContainerKind::Map}); !s) return s.error();
  return std::get<Map>(*doc_->list_get(slot_, index));
}

Result<List> List::insert_list(std::size_t index) const {
  if (auto s = doc_->list_insert(slot_, index, detail::NewContainer{ContainerKind::List}); !s) return s.error();
  return std::get<List>(*doc_->list_get(slot_, index));
}

Status List::erase(std::size_t index, std::size_t count) const { return doc_->list_erase(slot_, index, count); }

}  // namespace crdt
