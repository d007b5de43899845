/*
 * Builds a JSON tree from the heads, keys and elements of a source, using an explicit stack of
 * open containers instead of recursion. A child is first placed in its parent and then, if it is a
 * container itself, pushed so that it is filled in place. The stack therefore points into the
 * growing tree; this holds because only the innermost open container gains entries, and its
 * earlier children are closed by then.
 */
#include "file_struct/json_io/json_builder.hpp"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace file_struct::json_io {
namespace {

using Json = nlohmann::ordered_json;
using ObjectEntries = Json::object_t::Container;

// Containers come back empty, for build_json_rest to fill. A movable string is moved out, so call
// this once per head.
Json scalar_of(const Head& head) {
  switch (head.kind) {
    case Found::boolean: return head.boolean;
    case Found::unsigned_integer: return head.unsigned_integer;
    case Found::signed_integer: return head.signed_integer;
    case Found::floating: return head.floating;
    case Found::string: return head.take_string();
    case Found::array: return Json::array();
    case Found::object: return Json::object();
    case Found::null: break;
  }
  return nullptr;
}

// One open array or object. Large objects get an index of their keys so that
// a hostile object with very many keys does not take quadratic time.
struct Open {
  Json* node;
  std::unique_ptr<std::unordered_map<std::string, size_t>> index;
};

constexpr size_t kIndexFrom = 16;

Json* insert_entry(Open& open, std::string_view key, Json value) {
  auto& entries = static_cast<ObjectEntries&>(open.node->get_ref<Json::object_t&>());
  // With 16 entries present, the next insertion indexes them all; later appends add their own
  // position, which keeps index and entries in step.
  if (!open.index && entries.size() >= kIndexFrom) {
    open.index = std::make_unique<std::unordered_map<std::string, size_t>>();
    for (size_t i = 0; i < entries.size(); ++i) open.index->emplace(entries[i].first, i);
  }
  // entries.size() stands for "not found".
  size_t found = entries.size();
  if (open.index) {
    if (auto it = open.index->find(std::string(key)); it != open.index->end()) found = it->second;
  } else {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].first == key) {
        found = i;
        break;
      }
    }
  }
  if (found < entries.size()) {
    entries[found].second = std::move(value);
    return &entries[found].second;
  }
  append_entry(entries, std::string(key), std::move(value));
  if (open.index) open.index->emplace(std::string(key), entries.size() - 1);
  return &entries.back().second;
}

}  // namespace

void append_entry(ObjectEntries& entries, std::string key, Json value) {
  // Growing by hand, before emplace_back would reallocate, is what lets the values move: capacity
  // 0 becomes 4, then 12.
  if (entries.size() == entries.capacity()) {
    ObjectEntries larger;
    larger.reserve(entries.capacity() * 2 + 4);
    for (auto& entry : entries) larger.emplace_back(entry.first, std::move(entry.second));
    entries.swap(larger);
  }
  entries.emplace_back(std::move(key), std::move(value));
}

bool build_json_rest(Source& source, const Head& head, Json& out, LiftedString* lifted) {
  out = scalar_of(head);
  if (head.kind != Found::array && head.kind != Found::object) return true;
  std::vector<Open> stack;
  stack.push_back(Open{&out, nullptr});
  std::string key;
  while (!stack.empty()) {
    Open& top = stack.back();
    bool more;
    if (top.node->is_array()) {
      if (!source.next_element(more)) return false;
    } else {
      std::string_view key_view;
      if (!source.next_key(more, key_view)) return false;
      // Copied because the key is needed after read_head has used the source again.
      key.assign(key_view);
    }
    if (!more) {
      stack.pop_back();
      continue;
    }
    Head child;
    if (!source.read_head(child)) return false;
    Json* placed;
    if (top.node->is_array()) {
      top.node->push_back(scalar_of(child));
      placed = &top.node->back();
    } else if (lifted && stack.size() == 1 && key == lifted->key) {
      // A string without escapes is a view into the text: keep the view.
      const bool liftable = child.kind == Found::string && !child.movable;
      // Assigned for each occurrence of the key, so a later duplicate replaces the earlier view: a
      // string followed by 5 leaves no text and puts 5 in the tree.
      lifted->text = liftable ? std::optional(child.string) : std::nullopt;
      placed = insert_entry(top, key, liftable ? Json(std::string()) : scalar_of(child));
    } else {
      placed = insert_entry(top, key, scalar_of(child));
    }
    // Pushing may reallocate the stack and leave `top` dangling, so this has to stay the last step
    // of the round.
    if (child.kind == Found::array || child.kind == Found::object) stack.push_back(Open{placed, nullptr});
  }
  return true;
}

}  // namespace file_struct::json_io
