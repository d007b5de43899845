// The show-file model's operations for the pages (see page_exports.hpp).
// Arguments are JSON texts; every answer is {"ok": value} or {"error": text}.
#include <emscripten/bind.h>

#include "binding_result.hpp"
#include "file_struct/page_exports.hpp"

namespace {

namespace exports = file_struct::page_exports;

// The value is both made and written as JSON inside the guarded body, so an exception from either
// step becomes an error answer.
std::string default_cue_categories() {
  return bindings::guarded([] { return bindings::ok(exports::default_cue_categories()); });
}

std::string default_cue_category_settings() {
  return bindings::guarded([] { return bindings::ok(exports::default_cue_category_settings()); });
}

// Catches for itself instead of using guarded, so that the message can say which step failed.
// Writing the JSON stays inside the try because dump can throw as well.
std::string default_widgets() {
  try {
    return bindings::ok(exports::default_widgets());
  } catch (const std::exception& error) {
    return bindings::error(std::string("Failed to serialize default widgets: ") + error.what());
  }
}

std::string default_pdf_export_settings() {
  return bindings::guarded([] { return bindings::ok(exports::default_pdf_export_settings()); });
}

std::string default_csv_export_settings() {
  return bindings::guarded([] { return bindings::ok(exports::default_csv_export_settings()); });
}

// The result is a reason for refusal: when present it becomes the error text, and when absent the
// answer is {"ok":null}.
std::string validate_cue_state(const std::string& cue_json) {
  return bindings::guarded([&] {
    auto error = exports::validate_cue_state(cue_json);
    return error ? bindings::error(*error) : bindings::ok(nullptr);
  });
}

}  // namespace

// The quoted names are what JavaScript calls. The default getters gain a "get_" prefix here, so
// renaming a C++ function leaves the pages unaffected, but changing a string does not.
EMSCRIPTEN_BINDINGS(file_struct) {
  emscripten::function("get_default_cue_categories", &default_cue_categories);
  emscripten::function("get_default_cue_category_settings", &default_cue_category_settings);
  emscripten::function("get_default_widgets", &default_widgets);
  emscripten::function("get_default_pdf_export_settings", &default_pdf_export_settings);
  emscripten::function("get_default_csv_export_settings", &default_csv_export_settings);
  emscripten::function("validate_cue_state", &validate_cue_state);
}
