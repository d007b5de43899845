// Telling a scanned script from a text PDF: pages and words counted in real
// PDFs, the verdict's thresholds, cancelling, and files that do not open.
#include "pdf_import/text_scan.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "pdf_fixtures.hpp"

namespace pdf_import {

// GoogleTest finds this through the namespace of PdfTextScan, so it must stay in pdf_import and
// outside the unnamed namespace, or failures would print the struct in a generic form. The doubled
// braces print as single ones.
void PrintTo(const PdfTextScan& scan, std::ostream* out) {
  *out << fmt::format("{{pages {}, with text {}, words {}, scanned {}}}", scan.page_count, scan.pages_with_text,
                      scan.total_words, scan.is_scanned);
}

namespace {

using namespace pdf_fixtures;

// Numbers the words and puts single spaces between them: words(3) gives "cue0 cue1 cue2", which
// counts as 3. A count of 0 gives an empty line.
std::string words(int count, const char* word = "cue") {
  std::string line;
  for (int i = 0; i < count; ++i) line += (i ? " " : "") + std::string(word) + std::to_string(i);
  return line;
}

util::Expected<PdfTextScan, std::string> scan(const Bytes& pdf, const CancelFlag* cancel = nullptr) {
  return scan_pdf_text(pdf, cancel);
}

// The first page has 40 + 20 words, the second none and the third 45, which makes 105 words on 2
// of 3 pages. The empty page still counts as a page.
TEST(TextScan, CountsPagesWithTextAndTheirWords) {
  Scratch scratch;
  const Bytes pdf = text_pdf(scratch, {{words(40), words(20)}, {}, {words(45)}});
  auto result = scan(pdf);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, (PdfTextScan{3, 2, 105, false}));
}

// One colour and one grey scan: neither has text, so 0 words on 0 of 2 pages is scanned.
TEST(TextScan, APageOfImagesIsAScannedScript) {
  Scratch scratch;
  const Bytes pdf = img2pdf(scratch, {scan_jpeg(scratch, {600, 800}), scan_jpeg(scratch, {600, 800, true})});
  auto result = scan(pdf);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, (PdfTextScan{2, 0, 0, true}));
}

// Four words are few, but they stand on 1 of 1 pages, more than half, and that alone rules out a
// scan.
TEST(TextScan, AFewWordsOnOnePageAreText) {
  Scratch scratch;
  auto result = scan(text_pdf(scratch, {{"Act one scene one"}}));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, (PdfTextScan{1, 1, 4, false}));
}

// A catalogue and an empty page tree open without error, and no words on none of the pages counts
// as scanned.
TEST(TextScan, APdfWithoutPagesCountsAsScanned) {
  RawPdf pdf;
  auto result = scan(pdf.bytes());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, (PdfTextScan{0, 0, 0, true}));
}

// Five spaces make neither a word nor a page with text, and the wider gaps on the second page add
// no empty words. That leaves 3 words on 1 of 2 pages, which is still scanned.
TEST(TextScan, SpacesAloneAreNoWords) {
  RawPdf pdf;
  const std::string font = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  pdf.add_page("BT /F1 12 Tf 72 700 Td (     ) Tj ET", font);
  pdf.add_page("BT /F1 12 Tf 72 700 Td (Enter   stage  left) Tj ET", font);
  auto result = scan(pdf.bytes());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, (PdfTextScan{2, 1, 3, true}));
}

// Both conditions must hold, and the cases sit on their edges. With text on 5 of 10 pages, 99
// words are scanned and 100 are not; with 99 words, 5 of 10 pages are scanned and 6 are not.
// Case{0, 3, 5} shows that too many pages with text decide even at 0 words.
TEST(TextScan, TheVerdictNeedsFewWordsAndTextOnAtMostHalfThePages) {
  struct Case {
    std::uint64_t words;
    std::uint32_t pages_with_text;
    std::uint32_t pages;
    bool scanned;
  };
  for (const Case& c : {Case{0, 0, 0, true}, Case{0, 0, 1, true}, Case{5, 1, 1, false}, Case{99, 5, 10, true},
                        Case{100, 5, 10, false}, Case{99, 6, 10, false}, Case{99, 1, 2, true}, Case{0, 3, 5, false}}) {
    EXPECT_EQ(looks_scanned(c.words, c.pages_with_text, c.pages), c.scanned)
        << c.words << " words, text on " << c.pages_with_text << " of " << c.pages;
  }
}

// The flag is set before the scan begins, and the result is an error, not a count of the pages
// read so far.
TEST(TextScan, ASetFlagStopsBeforeTheNextPage) {
  Scratch scratch;
  const Bytes pdf = text_pdf(scratch, {{"one"}, {"two"}});
  CancelFlag cancelled{true};
  auto result = scan(pdf, &cancelled);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "PDF text scan cancelled");
}

// Nothing at all, plain text, and a PDF header with no objects. Either message will do, because a
// damaged file may fail on opening or only when its pages are counted.
TEST(TextScan, WhatDoesNotOpenIsAnError) {
  for (const std::string& text : {std::string(), std::string("not a PDF at all"), std::string("%PDF-1.7\n%%EOF\n")}) {
    auto result = scan(Bytes(text.begin(), text.end()));
    ASSERT_FALSE(result) << text;
    EXPECT_TRUE(result.error().starts_with("Failed to open PDF: ") ||
                result.error().starts_with("Failed to read page count: "))
        << result.error();
  }
}

}  // namespace
}  // namespace pdf_import
