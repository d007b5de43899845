#pragma once
// Where a replica change came from: a document window's page, the core
// itself, or a collaboration peer. Carried by every update the core passes to
// the pages.
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "window_labels/window_labels.hpp"

namespace crdt_state {

struct FrontendOrigin {
  window_labels::AllWindowLabels window;
};
struct BackendOrigin {};
struct ExternalOrigin {
  std::string peer;
};

using EventOrigin = std::variant<FrontendOrigin, BackendOrigin, ExternalOrigin>;

// {"Frontend": <label record>}, "Backend" or {"External": peer}.
nlohmann::ordered_json to_json(const EventOrigin& origin);

inline bool is_backend(const EventOrigin& origin) { return std::holds_alternative<BackendOrigin>(origin); }
inline bool is_external(const EventOrigin& origin) { return std::holds_alternative<ExternalOrigin>(origin); }

}  // namespace crdt_state
