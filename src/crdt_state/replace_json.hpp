#pragma once
// Bringing a replicated document in place to a new JSON object, keeping what
// can be kept: map entries are updated by name; lists are always emptied and
// rebuilt. Root containers are never deleted. Errors are plain texts; the
// changes made before a failure stay in the open transaction.
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "crdt/container.hpp"
#include "crdt/document.hpp"
#include "util/expected.hpp"

namespace crdt_state {

using Json = nlohmann::ordered_json;
using ReplaceResult = util::Expected<std::monostate, std::string>;

inline constexpr const char* kNotAnObjectText = "CRDT state must be a JSON object";

// The document-level step; it does not commit (the wrapper does).
ReplaceResult replace_top_level(crdt::Document& doc, const Json& value);
ReplaceResult replace_map(crdt::Map map, const Json& object);
ReplaceResult replace_list(crdt::List list, const Json& items);

}  // namespace crdt_state
