// Text extraction from real PDFs (written by scripts/script_pdf.py) into the
// text layout model of the cue-position migration.
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "pdf_text/pdf_document_model.hpp"

namespace {

using pdf_document_model::extract_document_model;
using pdf_document_model::model_word;
using pdf_migration::DocumentModel;

DocumentModel extract(const std::vector<uint8_t>& pdf) {
  auto model = extract_document_model(pdf, {}, nullptr);
  EXPECT_TRUE(model) << model.error();
  return model ? std::move(*model) : DocumentModel{};
}

TEST(ExtractDocumentModel, GivesLinesOfWordsWithBoxesAndBaselinesInThePagesOwnSpace) {
  const DocumentModel model = extract(fixture("two_pages.pdf"));
  ASSERT_EQ(model.pages.size(), 2u);
  const auto& lines = model.pages[0].lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text(), "Enter the GUARD.");
  EXPECT_EQ(lines[1].text(), "To be, or not (to) be");
  EXPECT_EQ(lines[1].page, 1u);
  // "Enter" is five Courier glyphs of 7.2 points from x = 72 on the
  // baseline 700 (points from the bottom of the page).
  const auto& enter = lines[0].words[0];
  EXPECT_EQ(enter.page, 1u);
  EXPECT_NEAR(enter.x, 72.0f, 0.01f);
  EXPECT_NEAR(enter.x2, 108.0f, 0.01f);
  EXPECT_NEAR(enter.baselineY, 700.0f, 0.01f);
  EXPECT_LT(enter.y, 700.0f - 2.0f);  // the descender
  EXPECT_GT(enter.y2, 700.0f + 8.0f);  // the ascender
  EXPECT_NEAR(lines[0].words[2].x, 72.0f + 10 * 7.2f, 0.01f);
  EXPECT_NEAR(lines[1].words[0].baselineY, 686.0f, 0.01f);
  // A page with only an image keeps its place with no lines.
  EXPECT_TRUE(model.pages[1].lines.empty());
}

TEST(ExtractDocumentModel, MeasuresYFromTheBottomOfPagesOfAnySize) {
  const DocumentModel model = extract(fixture("landscape.pdf"));
  ASSERT_EQ(model.lines().size(), 1u);
  const auto& word = model.lines()[0]->words[0];
  EXPECT_EQ(word.text, "Exeunt.");
  EXPECT_NEAR(word.x, 40.0f, 0.01f);
  EXPECT_NEAR(word.baselineY, 30.0f, 0.01f);
}

TEST(ExtractDocumentModel, ReportsEachPageAndStopsAtACancelOnlyBetweenPages) {
  const auto pdf = fixture("two_pages.pdf");
  std::vector<std::pair<size_t, size_t>> calls;
  pdf_migration::CancelFlag cancel{false};
  // Set while the last page is read: the model is still returned.
  auto model = extract_document_model(pdf, [&](size_t d, size_t t) { calls.emplace_back(d, t); cancel = d == t; },
                                      &cancel);
  ASSERT_TRUE(model) << model.error();
  EXPECT_EQ(calls, (std::vector<std::pair<size_t, size_t>>{{1, 2}, {2, 2}}));

  cancel = false;
  model = extract_document_model(pdf, [&](size_t d, size_t) { cancel = d == 1; }, &cancel);
  ASSERT_FALSE(model);
  EXPECT_EQ(model.error(), "PDF text extraction cancelled");
}

TEST(ExtractDocumentModel, RefusesWhatIsNotAPdf) {
  const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'd', 'f'};
  const auto model = extract_document_model(junk, {}, nullptr);
  ASSERT_FALSE(model);
  EXPECT_EQ(model.error().rfind("Failed to open PDF: ", 0), 0u) << model.error();
  EXPECT_FALSE(extract_document_model({}, {}, nullptr));
}

// A page tree whose /Count claims far more pages than the file holds fails at
// the first missing page instead of making room for every claimed one.
TEST(ExtractDocumentModel, APageTreeClaimingBillionsOfPagesFailsAtTheFirstMissingPage) {
  // As the fuzzer found it (its header misspelt, no cross-reference table).
  const std::string text =
      "%PDF-1.7\n"
      "1 0 obj\n"
      "<< /Type /Catalog /Pages 2 0 R >>j\n"
      "2 0 obj\n"
      "<< /Typ\\e /Pages /Kids [4 0 R] /Count 11111111111111111111111111111111111111111111111111111101111111111 >>\n"
      "endobj\n"
      "\n"
      "startxrefE%\n"
      "3\n"
      "78%OF\n";
  const std::vector<uint8_t> pdf(text.begin(), text.end());
  const auto model = extract_document_model(pdf, {}, nullptr);
  ASSERT_FALSE(model);
  EXPECT_NE(model.error().find("Failed"), std::string::npos) << model.error();
}

TEST(ExtractDocumentModel, SeveralExtractionsRunAtOnce) {
  const auto pdf = fixture("two_pages.pdf");
  const DocumentModel expected = extract(pdf);
  std::vector<DocumentModel> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&pdf, &result] {
      for (int round = 0; round < 5; ++round) result = *extract_document_model(pdf, {}, nullptr);
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

TEST(ModelWord, TakesItsExtentFromTheGlyphsAndFallsBackToTheBox) {
  pdf_text::TextWord word{" Exeunt", 10, 20, 30, 8, {{22, 6, -2}, {23, 7, NAN}}};
  auto w = model_word(word, 3);
  ASSERT_TRUE(w);
  EXPECT_EQ(*w, (pdf_migration::ExtractedWord{" Exeunt", 3, 10, 20, 40, 30, 22}));

  w = model_word(pdf_text::TextWord{"x", 10, 20, 30, 8, {}}, 1);  // no characters
  ASSERT_TRUE(w);
  EXPECT_EQ(w->y, 20.0f);
  EXPECT_EQ(w->y2, 28.0f);
  EXPECT_EQ(w->baselineY, 24.0f);

  w = model_word(pdf_text::TextWord{"x", 10, 20, 30, 8, {{NAN, 6, -2}}}, 1);  // sums not numbers
  ASSERT_TRUE(w);
  EXPECT_EQ(w->y, 20.0f);
  EXPECT_EQ(w->y2, 28.0f);

  EXPECT_FALSE(model_word(pdf_text::TextWord{" \u00A0 ", 0, 0, 1, 1, {}}, 1));
}

}  // namespace
