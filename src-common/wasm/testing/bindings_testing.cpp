// The module the pages' tests and benchmarks load beside the pages' own: the
// shared table of transform cases run in WebAssembly, the show transforms
// (which only the core calls) and the cue order. No page loads it.
#include <emscripten/bind.h>

#include "bench_show.hpp"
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

// A show transform as the core calls it, each argument as JSON text.
std::string apply_show_transform(const std::string& name, const std::string& state_json, const std::string& args_json) {
  return bindings::guarded([&] {
    auto state = file_struct::json_io::parse_json_text(state_json);
    auto args = file_struct::json_io::parse_json_text(args_json);
    if (!state || !args || !args->is_array()) return bindings::error("the document and the arguments must be JSON");
    const auto& list = args->get_ref<const Json::array_t&>();
    auto result = transforms::dispatch_show_transform(name, std::move(*state), {list.data(), list.size()});
    return result ? bindings::ok(std::move(*result)) : bindings::error(result.error());
  });
}

// The benchmark's show as JSON text, and the arguments of one of its edits.
std::string bench_show(unsigned cues) {
  return bindings::guarded([&] { return bindings::ok(transform_bench::show_with_cues(cues)); });
}

// `count` cue edits on a show of `cues` cues, timed inside the module:
// {"median", "p90"} in milliseconds.
std::string bench_cue_edits(unsigned cues, unsigned count, bool move) {
  return bindings::guarded([&] {
    Json show = transform_bench::show_with_cues(cues);
    return bindings::ok(transform_bench::summary(transform_bench::time_cue_edits(show, count, move)));
  });
}

std::string bench_cue_edit_args(const std::string& show_json, unsigned n, bool move) {
  return bindings::guarded([&] {
    auto show = file_struct::json_io::parse_json_text(show_json);
    if (!show) return bindings::error(show.error().text());
    return bindings::ok(transform_bench::cue_edit(*show, (*show)["cues"].size() / 2, n, move));
  });
}

}  // namespace

EMSCRIPTEN_BINDINGS(testing) {
  emscripten::function("apply_show_transform", &apply_show_transform);
  emscripten::function("bench_show", &bench_show);
  emscripten::function("bench_cue_edits", &bench_cue_edits);
  emscripten::function("bench_cue_edit_args", &bench_cue_edit_args);
  emscripten::function("transform_case_inputs", &transform_case_inputs);
  emscripten::function("transform_case_answers", &transform_case_answers);
  emscripten::function("cue_order", &cue_order);
}
