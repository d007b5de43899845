// The CSV writer for the pages: four JSON texts in (cues, categories,
// visible category ids, options), {"ok": CSV text} or {"error": text} out.
#include <emscripten/bind.h>

#include "binding_result.hpp"
#include "csv_export/writer/csv_writer.hpp"
#include "file_struct/json_io/json_io.hpp"

namespace {

std::string cues_to_csv_string(const std::string& cues_json, const std::string& categories_json,
                               const std::string& visible_json, const std::string& options_json) {
  return bindings::guarded([&] {
    const std::string* texts[] = {&cues_json, &categories_json, &visible_json, &options_json};
    nlohmann::ordered_json values[4];
    for (size_t i = 0; i < 4; ++i) {
      auto value = file_struct::json_io::parse_json_text(*texts[i]);
      if (!value) return bindings::error("An argument is not JSON: " + value.error().text());
      values[i] = std::move(*value);
    }
    auto csv = csv_export::cues_to_csv_string(values[0], values[1], values[2], values[3]);
    return csv ? bindings::ok(std::move(*csv)) : bindings::error(csv.error());
  });
}

}  // namespace

EMSCRIPTEN_BINDINGS(csv_export) { emscripten::function("cues_to_csv_string", &cues_to_csv_string); }
