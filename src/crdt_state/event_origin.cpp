/*
 * Turns the origin of a change into its JSON tag by visiting the variant with one lambda per
 * alternative.
 */
#include "crdt_state/event_origin.hpp"

namespace crdt_state {

namespace {
// Joins the lambdas into one visitor by inheriting their call operators; an alternative that no
// lambda accepts fails to compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
}  // namespace

nlohmann::ordered_json to_json(const EventOrigin& origin) {
  using Json = nlohmann::ordered_json;
  return std::visit(Overloaded{
                        [](const FrontendOrigin& o) { return Json{{"Frontend", window_labels::to_record(o.window)}}; },
                        [](const BackendOrigin&) { return Json("Backend"); },
                        [](const ExternalOrigin& o) { return Json{{"External", o.peer}}; },
                    },
                    origin);
}

}  // namespace crdt_state
