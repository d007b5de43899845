#pragma once
// Building a replicated document from a JSON object. The layout, shared with
// the pages: primitive top-level members go into the root map "root"; an
// array member becomes the root list of its name and an object member the
// root map of its name. Below the top level, arrays and objects become child
// lists and maps, and empty ones still create their container.
#include <variant>

#include <nlohmann/json.hpp>

#include "crdt/container.hpp"
#include "crdt/document.hpp"
#include "crdt_state/init_crdt_doc_error.hpp"
#include "util/expected.hpp"

namespace crdt_state {

using Json = nlohmann::ordered_json;
using InitResult = util::Expected<std::monostate, InitCrdtDocError>;

inline constexpr const char* kRootMapName = "root";

// One member of the top-level object, laid out as above; `root` is the
// document's root map.
InitResult populate_top_level_member(crdt::Document& doc, crdt::Map& root, const std::string& key,
                                     const Json& member);
// A value that is not an object writes nothing and succeeds. Stops at the
// first failure; what was written before it stays.
InitResult populate_top_level(crdt::Document& doc, const Json& value);
// Members of an object, in order, into `map`; anything else writes nothing.
InitResult populate_map(crdt::Map map, const Json& value);
// Items of an array, in order, appended to `list`.
InitResult populate_list(crdt::List list, const Json& items);
// One item at `index` of `list`.
InitResult insert_in_list(crdt::List& list, std::size_t index, const Json& value);

}  // namespace crdt_state
