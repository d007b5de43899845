/*
 * Exposes window label parsing and formatting to JavaScript as two string functions, one from
 * label text to a record, the other from a record's JSON to text. Both bodies run inside
 * bindings::guarded and report failures through bindings::error.
 */
#include <emscripten/bind.h>

#include "binding_result.hpp"
#include "window_labels/window_labels.hpp"

namespace {

std::string parse_window_label(const std::string& text) {
  return bindings::guarded([&] {
    auto label = window_labels::parse_window_label(text);
    if (!label) return bindings::error(label.error().text());
    return bindings::ok(window_labels::to_record(*label));
  });
}

std::string stringify_window_label(const std::string& record_json) {
  return bindings::guarded([&] {
    // The false argument makes malformed JSON a discarded value instead of an exception.
    auto record = nlohmann::ordered_json::parse(record_json, nullptr, false);
    if (record.is_discarded()) return bindings::error("expected a window label record");
    auto label = window_labels::from_record(record);
    if (!label) return bindings::error(label.error());
    return bindings::ok(window_labels::to_string(*label));
  });
}

}  // namespace

EMSCRIPTEN_BINDINGS(window_labels) {
  emscripten::function("parse_window_label", &parse_window_label);
  emscripten::function("stringify_window_label", &stringify_window_label);
}
