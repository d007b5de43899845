/*
 * Hands out default records as ordered JSON and checks a cue given as text, so a caller needs none
 * of the model's types. The defaults are built afresh on each call and go through the JSON writer.
 * Only the category list is assembled by hand, because its outer form is not that of the current
 * record.
 */
#include "file_struct/page_exports.hpp"

#include "file_struct/cue.hpp"
#include "file_struct/cue_category.hpp"
#include "file_struct/export_settings.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "file_struct/widgets.hpp"

namespace file_struct::page_exports {

nlohmann::ordered_json default_cue_categories() {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  int id = 1;
  for (const CueCategory& category : get_default_cue_categories()) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    // The id is the place in the built-in list, so reordering that list renumbers the categories.
    entry["id"] = id++;
    entry["fullName"] = category.full_name;
    entry["shortHand"] = category.short_hand;
    entry["color"] = category.color;
    entry["visible"] = true;
    entry["settings"] = json_io::write_value(category.settings);
    entry["defaultCueExtensions"] = json_io::write_value(category.default_cue_extensions);
    list.push_back(std::move(entry));
  }
  return list;
}

nlohmann::ordered_json default_cue_category_settings() { return json_io::write_value(CueCategorySettings{}); }

nlohmann::ordered_json default_widgets() { return json_io::write_value(PerformanceLayout::default_widgets()); }

nlohmann::ordered_json default_pdf_export_settings() { return json_io::write_value(PdfExportSettings{}); }

nlohmann::ordered_json default_csv_export_settings() { return json_io::write_value(CsvExportSettings{}); }

// Text that is not JSON stops at the parser and JSON that is not a cue stops at the record reader.
std::optional<std::string> validate_cue_state(std::string_view cue_json) {
  auto value = json_io::parse_json_text(cue_json);
  if (!value) return value.error().message;
  auto cue = json_io::read_value<CueState>(*value);
  if (!cue) return cue.error().message;
  return std::nullopt;
}

}  // namespace file_struct::page_exports
