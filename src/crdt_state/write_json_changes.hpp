#pragma once
// Bringing a replicated document to a new JSON value by writing only what
// differs from its current content: map entries that changed, and list items
// matched by their "id" (objects) or by position, so that an item nobody
// changed keeps its identity and a concurrent edit of it survives. Items
// with ids that moved are moved, their containers with them, so that a
// concurrent edit of a moved item survives too. Unlike `replace_json`, an
// unchanged value writes nothing at all.
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "crdt/container.hpp"
#include "crdt/document.hpp"
#include "util/expected.hpp"

namespace crdt_state {

using Json = nlohmann::ordered_json;
using WriteResult = util::Expected<std::monostate, std::string>;

// `before` is the document's own JSON (`crdt::to_json`); it does not commit.
WriteResult write_top_level_changes(crdt::Document& doc, const Json& before, const Json& after);
WriteResult write_map_changes(crdt::Map map, const Json& before, const Json& after);
WriteResult write_list_changes(crdt::List list, const Json& before, const Json& after);

// Equal as replicated values: same types (an integer never equals a
// floating-point number), floats compared numerically, arrays in order,
// objects by their keys whatever their order.
bool same_json_value(const Json& a, const Json& b);

}  // namespace crdt_state
