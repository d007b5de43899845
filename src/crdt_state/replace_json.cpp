/*
 * Makes an existing document match a JSON object by recursion over its members. At each map, keys
 * missing from the JSON are erased first, then each member is set as a primitive or handed to
 * replace_map or replace_list with its child container. Lists are refilled item by item through
 * append_item. Any error stops the walk and is returned as text, with no rollback.
 */
#include "crdt_state/replace_json.hpp"

#include <vector>

#include "crdt_state/init_crdt_doc_from_serializable.hpp"
#include "crdt_state/json_scalar.hpp"

namespace crdt_state {

namespace {

util::Unexpected<std::string> fail(const crdt::Error& error) { return util::unexpected(error.message()); }

bool is_container_of(const std::optional<crdt::Item>& item, crdt::ContainerKind kind) {
  if (!item) return false;
  if (kind == crdt::ContainerKind::List) return std::holds_alternative<crdt::List>(*item);
  return std::holds_alternative<crdt::Map>(*item);
}

ReplaceResult delete_keys_not_in(crdt::Map& map, const Json& object) {
  for (const std::string& key : map.keys()) {
    // ordered_json keeps its members in a vector, so each lookup is a linear scan and the pass
    // costs old keys times new keys.
    if (object.contains(key)) continue;
    if (auto status = map.erase(key); !status) return fail(status.error());
  }
  return std::monostate{};
}

// Writes without comparing, so an unchanged primitive is set again. Callers have already sorted
// out arrays and objects.
ReplaceResult set_scalar(crdt::Map& map, const std::string& key, const Json& value) {
  auto scalar = json_to_crdt_value(value);
  if (!scalar) return util::unexpected(std::move(scalar.error()));
  if (auto status = map.set(key, std::move(*scalar)); !status) return fail(status.error());
  return std::monostate{};
}

// An entry that must hold a child container of `kind`: kept when it does,
// otherwise replaced by a new one.
template <class Container>
util::Expected<Container, std::string> child_container(crdt::Map& map, const std::string& key) {
  constexpr auto kind =
      std::is_same_v<Container, crdt::List> ? crdt::ContainerKind::List : crdt::ContainerKind::Map;
  auto current = map.get(key);
  // Handing back the existing child lets replace_map update its entries by name instead of
  // starting from an empty map.
  if (is_container_of(current, kind)) return std::get<Container>(*current);
  // A failed deletion is not fatal: the insertion below decides.
  (void)map.erase(key);
  // The branch for the other kind is discarded at compile time, so the lambda's return type
  // follows from the one call that remains.
  auto created = [&] {
    if constexpr (kind == crdt::ContainerKind::List) {
      return map.set_list(key);
    } else {
      return map.set_map(key);
    }
  }();
  if (!created) return util::unexpected(created.error().message());
  return *created;
}

ReplaceResult append_item(crdt::List& list, const Json& item) {
  // Read afresh for every item, so each one lands behind the last: in a list of two items the next
  // goes in at 2.
  const std::size_t end = list.size();
  if (item.is_array()) {
    auto child = list.insert_list(end);
    if (!child) return fail(child.error());
    return replace_list(*child, item);
  }
  if (item.is_object()) {
    auto child = list.insert_map(end);
    if (!child) return fail(child.error());
    return replace_map(*child, item);
  }
  auto scalar = json_to_crdt_value(item);
  if (!scalar) return util::unexpected(std::move(scalar.error()));
  if (auto status = list.insert(end, std::move(*scalar)); !status) return fail(status.error());
  return std::monostate{};
}

}  // namespace

ReplaceResult replace_top_level(crdt::Document& doc, const Json& value) {
  if (!value.is_object()) return util::unexpected(std::string(kNotAnObjectText));
  crdt::Map root = doc.get_map(kRootMapName);
  // Works on the root map alone. Root lists and maps are containers of their own, and the loop
  // below reaches just those that the JSON names.
  if (auto step = delete_keys_not_in(root, value); !step) return step;
  for (const auto& [key, member] : value.items()) {
    ReplaceResult step = std::monostate{};
    if (member.is_array()) {
      step = replace_list(doc.create_list(key), member);
    } else if (member.is_object()) {
      step = replace_map(doc.create_map(key), member);
    } else {
      step = set_scalar(root, key, member);
    }
    if (!step) return step;
  }
  return std::monostate{};
}

ReplaceResult replace_map(crdt::Map map, const Json& object) {
  if (!object.is_object()) return std::monostate{};
  if (auto step = delete_keys_not_in(map, object); !step) return step;
  for (const auto& [key, member] : object.items()) {
    ReplaceResult step = std::monostate{};
    if (member.is_array()) {
      auto child = child_container<crdt::List>(map, key);
      step = child ? replace_list(*child, member) : ReplaceResult(util::unexpected(std::move(child.error())));
    } else if (member.is_object()) {
      auto child = child_container<crdt::Map>(map, key);
      step = child ? replace_map(*child, member) : ReplaceResult(util::unexpected(std::move(child.error())));
    } else {
      step = set_scalar(map, key, member);
    }
    if (!step) return step;
  }
  return std::monostate{};
}

// Empties the list before looking at the JSON, so a value that is not an array leaves an empty
// list, whereas replace_map leaves its map untouched when given a non-object.
ReplaceResult replace_list(crdt::List list, const Json& items) {
  // An already empty list skips the erase, so no deletion of length zero is issued.
  if (const std::size_t length = list.size(); length > 0) {
    if (auto status = list.erase(0, length); !status) return fail(status.error());
  }
  if (!items.is_array()) return std::monostate{};
  for (const Json& item : items) {
    if (auto step = append_item(list, item); !step) return step;
  }
  return std::monostate{};
}

}  // namespace crdt_state
