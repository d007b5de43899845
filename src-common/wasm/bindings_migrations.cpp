// Reference repair for the pages: the show as JSON text in, the repaired
// show out, exactly as the core repairs it.
#include <emscripten/bind.h>

#include "binding_result.hpp"
#include "file_struct/migrations/sanitize_json.hpp"

namespace {

std::string sanitize_show_file_references(const std::string& show_json) {
  return bindings::guarded([&] { return file_struct::sanitize_show_file_references_answer(show_json); });
}

}  // namespace

EMSCRIPTEN_BINDINGS(migrations) {
  emscripten::function("sanitize_show_file_references", &sanitize_show_file_references);
}
