// Reading the visible state: single values through handles, and the deep value.
#include <algorithm>

#include "doc_impl.hpp"

namespace crdt::detail {

// Copies scalars out of the state, string text included, so the result owns its characters. A link
// becomes a handle to the child container and its contents are not read here. Null leaves the
// switch and gives a default-constructed Scalar.
Item DocImpl::item_of(const Val& v) {
  switch (v.kind) {
    case ValKind::Bool:
      return Scalar{v.as_bool()};
    case ValKind::Int:
      return Scalar{v.as_int()};
    case ValKind::Double:
      return Scalar{v.as_double()};
    case ValKind::String:
      return Scalar{std::string(strings_.get(v.as_text()))};
    case ValKind::Link:
      // The link gives just a slot number; whether that slot is a map or a list is read from the
      // container's own key.
      if (state_.slot(v.link_target()).key.kind == ContainerKind::Map) return map_handle(v.link_target());
      return list_handle(v.link_target());
    case ValKind::Null:
    case ValKind::NewContainer:  // visible state values never hold these
    case ValKind::Erased:
      break;
  }
  return Scalar{};
}

// Gives nullopt when the name is not in the key table, when the map has no entry for it, or when
// the entry is hidden. A visible entry holding null still gives an Item, so callers can tell null
// from absent.
std::optional<Item> DocImpl::map_get(std::uint32_t slot, std::string_view key) {
  std::uint32_t k;
  if (!keys_.find(key, k)) return std::nullopt;
  const ContainerSlot& c = state_.slot(slot);
  const MapEntry* e = state_.map(slot)->find(k);
  // Finding an entry is not enough, because hidden ones stay stored. map_keys, map_size and
  // visit_container apply the same test, which keeps their answers in agreement.
  if (!e || !state_.map_entry_visible(c, *e)) return std::nullopt;
  return item_of(e->value);
}

std::vector<std::string> DocImpl::map_keys(std::uint32_t slot) const {
  const ContainerSlot& c = state_.slot(slot);
  std::vector<std::string> out;
  for (const auto& e : state_.map(slot)->ordered(peers_)) {
    if (state_.map_entry_visible(c, e)) out.push_back(keys_.text(e.key));
  }
  return out;
}

// Counts through the visibility test instead of taking the size of the entries, which would
// include hidden ones.
std::size_t DocImpl::map_size(std::uint32_t slot) const {
  const ContainerSlot& c = state_.slot(slot);
  const auto& entries = state_.map(slot)->ordered(peers_);
  return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(),
                                                [&](const MapEntry& e) { return state_.map_entry_visible(c, e); }));
}

// The index counts visible elements, while elems() also holds hidden ones. With A, a hidden B and
// C stored, visible_count() is 2 and index 1 leads to position 2, which is C. The bound is tested
// before the index is translated.
std::optional<Item> DocImpl::list_get(std::uint32_t slot, std::size_t index) {
  const ListState& list = *state_.list(slot);
  if (index >= list.visible_count()) return std::nullopt;
  return item_of(list.elems()[list.position_of_visible(index, peers_)].value);
}

std::vector<RootInfo> DocImpl::roots() const {
  std::vector<RootInfo> out;
  for (std::uint32_t s : state_.visible_roots()) {
    const ContainerKey& k = state_.slot(s).key;
    out.push_back(RootInfo{keys_.text(k.name), k.kind});
  }
  return out;
}

// Calls visit_container for links, which calls back here for its contents. Null and the kinds
// without a case of their own end in v.null(), so a value is not silently dropped after the
// enclosing container has announced its count.
void DocImpl::visit_value(DeepVisitor& v, const Val& value) const {
  switch (value.kind) {
    case ValKind::Bool:
      return v.boolean(value.as_bool());
    case ValKind::Int:
      return v.integer(value.as_int());
    case ValKind::Double:
      return v.number(value.as_double());
    case ValKind::String:
      return v.string(strings_.get(value.as_text()));
    case ValKind::Link:
      return visit_container(v, value.link_target());
    case ValKind::Null:
    case ValKind::NewContainer:
    case ValKind::Erased:
      break;
  }
  v.null();
}

// Recursion depth is bounded: containers are never nested deeper than
// kMaxNestingDepth (checked when they are created, locally or on import).
void DocImpl::visit_container(DeepVisitor& v, std::uint32_t slot) const {
  const ContainerSlot& c = state_.slot(slot);
  // A null map pointer means that the slot holds a list, which is handled below.
  if (const MapState* map = state_.map(slot)) {
    const auto& entries = map->ordered(peers_);
    // The visitor is told the count before the first key, so the entries are walked twice. Both
    // walks must use the same test: of three entries with one hidden, n is 2 and two keys follow.
    std::size_t n = 0;
    for (const auto& e : entries) n += state_.map_entry_visible(c, e) ? 1 : 0;
    v.begin_map(n);
    for (const auto& e : entries) {
      if (!state_.map_entry_visible(c, e)) continue;
      v.key(keys_.text(e.key));
      visit_value(v, e.value);
    }
    v.end_map();
    return;
  }
  const ListState& list = *state_.list(slot);
  v.begin_list(list.visible_count());
  for (const auto& e : list.elems()) {
    if (list.visible(e, peers_)) visit_value(v, e.value);
  }
  v.end_list();
}

// The names act as a filter: output keeps the order of visible_roots(), and a name that is
// repeated or matches nothing adds nothing. With visible roots a and b, the names b, x, b give a
// map holding b once.
void DocImpl::visit_deep(DeepVisitor& v, std::span<const std::string> names) const {
  auto roots = state_.visible_roots();
  auto unnamed = [&](std::uint32_t s) {
    const std::string& name = keys_.text(state_.slot(s).key.name);
    return std::find(names.begin(), names.end(), name) == names.end();
  };
  roots.erase(std::remove_if(roots.begin(), roots.end(), unnamed), roots.end());
  v.begin_map(roots.size());
  for (std::uint32_t s : roots) {
    v.key(keys_.text(state_.slot(s).key.name));
    visit_container(v, s);
  }
  v.end_map();
}

// Follows the order of the positions given, repeats included, and skips those out of range. For
// three visible elements, positions 2, 7, 0, 2 give a list of three: elements 2, 0 and 2.
void DocImpl::visit_elements(DeepVisitor& v, std::string_view name, std::span<const std::size_t> positions) const {
  std::uint32_t key;
  std::uint32_t slot = kNone;
  // An unknown name leaves slot at kNone. The key asks for a list root, and a failed lookup is
  // reported as an empty list, not as an error.
  if (keys_.find(name, key)) slot = state_.find(ContainerKey{ContainerKind::List, true, key, Id{}});
  if (slot == kNone || !state_.root_visible(slot)) {
    v.begin_list(0);
    v.end_list();
    return;
  }
  const ListState& list = *state_.list(slot);
  std::size_t count = 0;
  for (std::size_t p : positions) count += p < list.visible_count() ? 1 : 0;
  v.begin_list(count);
  for (std::size_t p : positions) {
    if (p < list.visible_count()) visit_value(v, list.elems()[list.position_of_visible(p, peers_)].value);
  }
  v.end_list();
}

// Gives one entry per visible element, so that slots[i] belongs to the i-th of them. Elements that
// are not containers keep their place as kNone: a link to slot 7, a number and a link to slot 9
// give 7, kNone, 9.
std::vector<std::uint32_t> DocImpl::element_slots(std::string_view name) const {
  std::vector<std::uint32_t> slots;
  std::uint32_t key;
  if (!keys_.find(name, key)) return slots;
  const std::uint32_t slot = state_.find(ContainerKey{ContainerKind::List, true, key, Id{}});
  if (slot == kNone || !state_.root_visible(slot)) return slots;
  const ListState& list = *state_.list(slot);
  slots.reserve(list.visible_count());
  for (const auto& e : list.elems()) {
    if (list.visible(e, peers_)) slots.push_back(e.value.is_link() ? e.value.link_target() : kNone);
  }
  return slots;
}

void DocImpl::visit_deep(DeepVisitor& v) const {
  auto roots = state_.visible_roots();
  v.begin_map(roots.size());
  for (std::uint32_t s : roots) {
    v.key(keys_.text(state_.slot(s).key.name));
    visit_container(v, s);
  }
  v.end_map();
}

}  // namespace crdt::detail
