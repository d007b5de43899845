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

// Stands in `element_slots` for an element that holds a value, not a container.
inline constexpr std::uint32_t kNotAContainer = 0xffffffffu;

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
  // Of a list root, also when its own elements changed: the element
  // containers written into at any depth, by slot (ContainerBase::slot),
  // ascending, each once; known unless too many were written into (or the
  // root is a map, or the change was a snapshot taken whole). A reader
  // that keeps a copy of each element by its container can then re-read
  // just these after matching the rest by slot (`element_slots`).
  std::vector<std::uint32_t> written_children;
  bool children_known = false;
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

// The container of each visible element of the list root `name`, in order,
// by slot (kNotAContainer for an element holding a value); empty when there
// is no such visible root.
std::vector<std::uint32_t> element_slots(const Document& doc, std::string_view name);

}  // namespace crdt
