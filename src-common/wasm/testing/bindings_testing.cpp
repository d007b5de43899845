// The module the pages' tests and benchmarks load beside the pages' own: the
// shared table of transform cases run in WebAssembly, the show transforms
// (which only the core calls) and the cue order. No page loads it.
#include <emscripten/bind.h>

#include "binding_result.hpp"
#include "case_runner.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "transforms/show_state/cue_order.hpp"
#include "transforms/transforms.hpp"

namespace {

using transforms::Json;

std::string transform_case_inputs(const std::string& table) {
  return bindings::guarded([&] { return transform_cases::all_inputs(table); });
}

std::string transform_case_answers(const std::string& table) {
  return bindings::guarded([&] { return transform_cases::all_answers(table); });
}

// The cue order of a cue list (JSON text) as indices into it.
std::string cue_order(const std::string& cues_json) {
  return bindings::guarded([&] {
    auto cues = file_struct::json_io::parse_json_text(cues_json);
    if (!cues) return bindings::error(cues.error().text());
    Json order = Json::array();
    for (const size_t index : transforms::show_state::cue_order(*cues)) order.push_back(index);
    return bindings::ok(std::move(order));
  });
}

}  // namespace

EMSCRIPTEN_BINDINGS(testing) {
  emscripten::function("transform_case_inputs", &transform_case_inputs);
  emscripten::function("transform_case_answers", &transform_case_answers);
  emscripten::function("cue_order", &cue_order);
}
