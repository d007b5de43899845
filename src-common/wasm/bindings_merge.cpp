// The show merge for the pages: both shows and the user's choices as JSON
// texts in, the merged show out.
#include <emscripten/bind.h>

#include "binding_result.hpp"
#include "merge/show_merge.hpp"

namespace {

std::string apply_merge(const std::string& current_show, const std::string& incoming_show,
                        const std::string& category_ids, const std::string& category_options,
                        const std::string& timer_ids, const std::string& timer_options,
                        const std::string& destination_ids, const std::string& destination_options,
                        const std::string& warning_ignores, const std::string& display_settings) {
  return bindings::guarded([&] {
    // The ten texts are passed by position and share one type, so two swapped arguments would
    // still compile.
    auto merged = merge::apply_merge({current_show, incoming_show, category_ids, category_options, timer_ids,
                                      timer_options, destination_ids, destination_options, warning_ignores,
                                      display_settings});
    if (!merged) return bindings::error(merged.error());
    // The merged show is already JSON text, so it is spliced in unquoted: {"a":1} becomes
    // {"ok":{"a":1}}. Passing the text through bindings::ok would wrap it as a JSON string
    // instead.
    return "{\"ok\":" + *merged + "}";
  });
}

}  // namespace

EMSCRIPTEN_BINDINGS(merge) { emscripten::function("apply_merge", &apply_merge); }
