/*
 * Walks a JSON tree depth first and writes it into a replicated document. An array or object first
 * gets its container in the parent and is then filled through the returned handle, so populate_map
 * and populate_list recurse through set_in_map and insert_in_list. The first error travels up
 * unchanged through every level. Nothing here commits; that is left to the caller.
 */
#include "crdt_state/init_crdt_doc_from_serializable.hpp"

#include "crdt_state/json_scalar.hpp"

namespace crdt_state {

namespace {

using Kind = InitCrdtDocError::Kind;

util::Unexpected<InitCrdtDocError> fail(Kind kind, std::string cause) {
  return util::unexpected(InitCrdtDocError{kind, std::move(cause)});
}

const char* kNotAPrimitive = "the value is neither a primitive, an array nor an object";

InitResult set_in_map(crdt::Map& map, const std::string& key, const Json& value) {
  if (value.is_array()) {
    auto child = map.set_list(key);
    if (!child) return fail(Kind::InsertContainerIntoMap, child.error().message());
    return populate_list(*child, value);
  }
  if (value.is_object()) {
    auto child = map.set_map(key);
    if (!child) return fail(Kind::InsertContainerIntoMap, child.error().message());
    return populate_map(*child, value);
  }
  // Arrays and objects have returned above, so an empty result here means a kind that JSON text
  // cannot yield, such as binary.
  auto scalar = scalar_from_json(value);
  if (!scalar) return fail(Kind::InsertValueIntoMap, kNotAPrimitive);
  if (auto status = map.set(key, std::move(*scalar)); !status) {
    return fail(Kind::InsertValueIntoMap, status.error().message());
  }
  return std::monostate{};
}

}  // namespace

InitResult insert_in_list(crdt::List& list, std::size_t index, const Json& value) {
  if (value.is_array()) {
    auto child = list.insert_list(index);
    if (!child) return fail(Kind::InsertContainerIntoList, child.error().message());
    return populate_list(*child, value);
  }
  if (value.is_object()) {
    auto child = list.insert_map(index);
    if (!child) return fail(Kind::InsertContainerIntoList, child.error().message());
    return populate_map(*child, value);
  }
  auto scalar = scalar_from_json(value);
  if (!scalar) return fail(Kind::InsertValueIntoList, kNotAPrimitive);
  if (auto status = list.insert(index, std::move(*scalar)); !status) {
    return fail(Kind::InsertValueIntoList, status.error().message());
  }
  return std::monostate{};
}

InitResult populate_top_level_member(crdt::Document& doc, crdt::Map& root, const std::string& key,
                                     const Json& member) {
  // For {"title": "A", "cues": [1]}, title is set in the root map, while cues becomes a root list
  // that holds 1 and leaves no entry in the root map.
  if (member.is_array()) return populate_list(doc.create_list(key), member);
  if (member.is_object()) return populate_map(doc.create_map(key), member);
  return set_in_map(root, key, member);
}

InitResult populate_top_level(crdt::Document& doc, const Json& value) {
  // Checked before the document is touched, so a value of another kind does not even ask for the
  // root map.
  if (!value.is_object()) return std::monostate{};
  crdt::Map root = doc.get_map(kRootMapName);
  for (const auto& [key, member] : value.items()) {
    if (auto step = populate_top_level_member(doc, root, key, member); !step) return step;
  }
  return std::monostate{};
}

InitResult populate_map(crdt::Map map, const Json& value) {
  if (!value.is_object()) return std::monostate{};
  for (const auto& [key, member] : value.items()) {
    if (auto step = set_in_map(map, key, member); !step) return step;
  }
  return std::monostate{};
}

InitResult populate_list(crdt::List list, const Json& items) {
  if (!items.is_array()) return std::monostate{};
  // Positions count from 0, so [7, 8] goes in at 0 and 1. They match the end of the list only if
  // it starts out empty.
  std::size_t index = 0;
  for (const Json& item : items) {
    if (auto step = insert_in_list(list, index, item); !step) return step;
    ++index;
  }
  return std::monostate{};
}

}  // namespace crdt_state
