#pragma once
// Reading a document a part at a time, for readers that keep a copy of its
// deep value: what a change wrote under, and the JSON text of a few roots or
// of a few elements of a list root.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crdt/document.hpp"

namespace crdt {

// What one commit or import wrote under one root container: the whole
// root, or, when only child containers of a list root were written into,
// just those elements.
struct TouchedRoot {
  std::string name;
  // The root's own entries or elements changed (or it was created or
  // deleted), or it is a map and something under it changed.
  bool whole = true;
  // Otherwise: the positions, ascending, of the root's visible elements
  // whose containers were written into, at any depth.
  std::vector<std::size_t> elements;
  friend bool operator==(const TouchedRoot&, const TouchedRoot&) = default;
};

// What the change a subscriber of `doc` is being told of wrote, sorted by
// name (a snapshot into an empty document names every root whole); empty
// outside a change event.
std::span<const TouchedRoot> touched_by_change(const Document& doc);

// The named roots' JSON text (as `Document::to_json_text(roots)` gives it)
// handed to `sink` in consecutive pieces of some kilobytes.
void write_json_text(const Document& doc, std::span<const std::string> roots,
                     const std::function<void(std::string_view)>& sink);

// The elements at `positions` of the visible list root `name` as a JSON
// array, in the order asked (positions past its end are left out; no such
// root gives []).
std::string elements_json_text(const Document& doc, std::string_view name, std::span<const std::size_t> positions);

}  // namespace crdt
