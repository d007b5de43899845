// The session transforms and the CSV export options for the pages.
// Arguments are JSON texts; every answer is {"ok": value} or {"error": text}.
#include <emscripten/bind.h>

#include "binding_result.hpp"
#include "csv_export/csv_options.hpp"
#include "file_struct/export_settings.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "transforms/transforms.hpp"

namespace {

using transforms::Json;

// A JSON text as a value, or the reason it is none.
util::Expected<Json, std::string> parse(const std::string& text, std::string_view what) {
  auto value = file_struct::json_io::parse_json_text(text);
  if (!value) return util::unexpected(std::string(what) + " is not JSON: " + value.error().text());
  return std::move(*value);
}

// (name, session document, arguments), each as JSON text; the new document.
std::string apply_session_state_transform(const std::string& name_json, const std::string& state_json,
                                          const std::string& args_json) {
  return bindings::guarded([&] {
    auto name = parse(name_json, "the transform name");
    if (!name) return bindings::error(name.error());
    if (!name->is_string()) return bindings::error("the transform name must be a string");
    auto state = parse(state_json, "the session document");
    if (!state) return bindings::error(state.error());
    auto args = parse(args_json, "the arguments");
    if (!args) return bindings::error(args.error());
    if (!args->is_array()) return bindings::error("the arguments must be an array");
    const auto& list = args->get_ref<const Json::array_t&>();
    auto result = transforms::dispatch_session_transform(name->get_ref<const std::string&>(), std::move(*state),
                                                         {list.data(), list.size()});
    return result ? bindings::ok(std::move(*result)) : bindings::error(result.error());
  });
}

std::string get_csv_export_options() {
  return bindings::guarded([] { return bindings::ok(csv_export::csv_export_options()); });
}

// The lenient reading of a column list, as names.
std::string parse_csv_columns(const std::string& value_json) {
  return bindings::guarded([&] {
    auto value = parse(value_json, "the column list");
    if (!value) return bindings::error(value.error());
    return bindings::ok(file_struct::json_io::write_value(csv_export::parse_csv_columns(*value)));
  });
}

// Stored CSV export settings of either form, in the current form.
std::string read_csv_export_settings(const std::string& value_json) {
  return bindings::guarded([&] {
    auto value = parse(value_json, "the CSV export settings");
    if (!value) return bindings::error(value.error());
    auto settings = file_struct::csv_export_settings_from_json(*value);
    if (!settings) return bindings::error(settings.error());
    return bindings::ok(file_struct::json_io::write_value(*settings));
  });
}

}  // namespace

EMSCRIPTEN_BINDINGS(transforms) {
  emscripten::function("apply_session_state_transform", &apply_session_state_transform);
  emscripten::function("get_csv_export_options", &get_csv_export_options);
  emscripten::function("parse_csv_columns", &parse_csv_columns);
  emscripten::function("read_csv_export_settings", &read_csv_export_settings);
}
