#pragma once
// What the pages' WebAssembly module offers from the show-file model: the
// defaults of records the pages create, and the check of a cue they add.
// Kept apart from the bindings so that the core's tests check the same code.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace file_struct::page_exports {

// The four built-in categories in the numeric-id form of schema 0.9.2: ids 1
// to 4, "visible" true, and the current names, colours and settings.
nlohmann::ordered_json default_cue_categories();
nlohmann::ordered_json default_cue_category_settings();
// The widgets of the default performance layout.
nlohmann::ordered_json default_widgets();
nlohmann::ordered_json default_pdf_export_settings();
nlohmann::ordered_json default_csv_export_settings();

// Nothing when the JSON text is a cue of the current schema, else the
// reader's message.
std::optional<std::string> validate_cue_state(std::string_view cue_json);

}  // namespace file_struct::page_exports
