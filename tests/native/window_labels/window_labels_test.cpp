/*
 * Checks the conversions between window label text, typed label values and JSON records. Parse
 * cases turn text into a value, then compare its record and its text with the table; stringify
 * cases start from a record instead. The remaining tests pin single rules with values written in
 * code.
 */
#include "window_labels/window_labels.hpp"

#include <fstream>

#include <gtest/gtest.h>

using namespace window_labels;
using json = nlohmann::ordered_json;

namespace {

// The same table runs against the pages' WebAssembly module.
json load_cases() {
  // The path starts at the source directory, so the working directory doesn't matter. If the file
  // can't be opened, parsing the empty stream throws and the test fails.
  std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/tests/cases/window_labels.json");
  return json::parse(in);
}

}  // namespace

TEST(WindowLabels, ParsesEveryCaseOfTheSharedTable) {
  const json cases = load_cases();
  for (const auto& c : cases["parse"]) {
    const std::string label = c["label"];
    SCOPED_TRACE(label);
    auto parsed = parse_window_label(label);
    if (c.contains("error")) {
      // ASSERT guards the error() call below and ends the whole test, so later cases don't run.
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error().text(), c["error"].get<std::string>());
    } else {
      ASSERT_TRUE(parsed) << parsed.error().text();
      // ordered_json compares keys in order, so field order counts too.
      EXPECT_EQ(to_record(*parsed), c["record"]);
      // Without a "canonical" entry, the label must come back unchanged.
      EXPECT_EQ(to_string(*parsed), c.value("canonical", label));
    }
  }
}

TEST(WindowLabels, StringifiesEveryRecordOfTheSharedTable) {
  const json cases = load_cases();
  for (const auto& c : cases["stringify"]) {
    SCOPED_TRACE(c["record"].dump());
    auto label = from_record(c["record"]);
    if (c.contains("error")) {
      // Only the failure is checked; the table's error text isn't compared.
      EXPECT_FALSE(label);
    } else {
      ASSERT_TRUE(label) << label.error();
      EXPECT_EQ(to_string(*label), c["label"].get<std::string>());
    }
  }
}

TEST(WindowLabels, DocumentNumberComesFromDocumentLabelsAndTheMobileWindow) {
  EXPECT_EQ(*document_id_from_window(DocumentWindowLabelStruct{9, DocumentWindowType::OscLog}), 9);
  // This window carries no number of its own, yet yields 1.
  EXPECT_EQ(*document_id_from_window(GlobalWindowLabels::MobileMain), 1);
  for (auto g : {GlobalWindowLabels::Welcome, GlobalWindowLabels::Acknowledgements, GlobalWindowLabels::Update,
                 GlobalWindowLabels::Documentation}) {
    auto id = document_id_from_window(g);
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().text(), "Window does not have an associated document ID");
  }
}

TEST(WindowLabels, ScriptWindowLabelKeepsTheDocumentNumber) {
  EXPECT_EQ(get_pdf_window_label({4, DocumentWindowType::OscLog}), "Document:4-Pdf");
}

TEST(WindowLabels, DocumentParserNeedsThePrefix) {
  auto parsed = parse_document_window_label("Welcome");
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().text(), "Missing `Document:` prefix");
}
