/*
 * Turns the compact test cases of the cue migration into the texts that the migration takes.
 * load_cases reads the table, and case_texts makes the old model, the new model and the cues of
 * one case. A model is either text given in the case or a layout that expand sets out into words
 * with boxes and model_json writes as JSON. Heights grow upwards, so later lines have smaller
 * baselines.
 */
#include "layout_notation.hpp"

#include <fstream>

#include "file_struct/json_io/json_io.hpp"

namespace layout_notation {

using pdf_migration::DocumentModel;
using pdf_migration::ExtractedLine;
using pdf_migration::ExtractedWord;

DocumentModel expand(const nlohmann::json& layout) {
  const float top = layout.value("top", 700.0f);
  const float line_height = layout.value("lineHeight", 20.0f);
  const float char_width = layout.value("charWidth", 6.0f);
  const float left = layout.value("left", 72.0f);
  DocumentModel model;
  uint32_t page_number = 0;
  for (const auto& page : layout.at("pages")) {
    ++page_number;
    auto& lines = model.pages.emplace_back().lines;
    float baseline = top;
    for (const auto& entry : page) {
      const std::string text = entry.is_string() ? entry.get<std::string>() : entry.at("text").get<std::string>();
      const float x0 = entry.is_object() ? entry.value("x", left) : left;
      ExtractedLine line{page_number, {}};
      size_t start = 0;
      // Each character, spaces included, takes one column. With the defaults, "GO  NOW" puts NOW
      // at column 4: x runs from 72 + 24 = 96 to 114, and on the first line y from 698 to 708. The
      // empty piece between the two spaces gives no word.
      while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
          const float x = x0 + char_width * static_cast<float>(start);
          line.words.push_back(ExtractedWord{text.substr(start, end - start), page_number, x, baseline - 2.0f,
                                             x + char_width * static_cast<float>(end - start), baseline + 8.0f,
                                             baseline});
        }
        start = end + 1;
      }
      // An empty text still adds a line without words and takes up its height.
      lines.push_back(std::move(line));
      baseline -= line_height;
    }
  }
  return model;
}

std::string model_json(const DocumentModel& model) { return file_struct::json_io::write_text(model); }

namespace {

std::string model_text(const nlohmann::json& test_case, const char* layout_key, const char* text_key) {
  // Given text wins over a layout and is passed on unchanged, so a case can hold a model that
  // expand would never make.
  if (test_case.contains(text_key)) return test_case.at(text_key).get<std::string>();
  return model_json(expand(test_case.at(layout_key)));
}

}  // namespace

CaseTexts case_texts(const nlohmann::json& test_case) {
  CaseTexts texts;
  texts.old_model = model_text(test_case, "old", "oldText");
  texts.new_model = model_text(test_case, "new", "newText");
  texts.cues = test_case.contains("cuesText") ? test_case.at("cuesText").get<std::string>() : test_case.at("cues").dump();
  return texts;
}

nlohmann::json load_cases() {
  std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/tests/cases/cue_migration.json");
  // The parsed table is a temporary; returning by value copies the cases out before it goes. An
  // unreadable file makes parse throw.
  return nlohmann::json::parse(in).at("cases");
}

}  // namespace layout_notation
