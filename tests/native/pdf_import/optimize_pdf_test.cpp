// Shrinking a scanned script: what the rewritten PDF holds (checked by qpdf,
// djpeg and pdftotext, not by our own reader), which re-encodes are kept,
// and the runs that must leave the PDF exactly as it came.
#include "pdf_import/optimize_pdf.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include <fmt/format.h>

#include "pdf_fixtures.hpp"
#include "pdf_import/image_workers.hpp"

namespace pdf_import {
namespace {

using namespace pdf_fixtures;

// Progress calls and failure notices of one run, from any thread.
struct Observed {
  // Guards progress and failures while a run is under way. The tests read both without it, which
  // is fine once the blocking call has returned.
  std::mutex lock;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  std::vector<std::pair<std::string, std::string>> failures;
  // Set this before the run starts. It is called without the lock, possibly from several threads
  // at once, so what it touches must stand that.
  std::function<void(std::uint64_t)> on_progress;

  // The hooks capture this object by pointer, so it must outlive the run and must not be moved
  // meanwhile. The cancel flag is not owned either.
  OptimizationHooks hooks(const CancelFlag* cancel = nullptr) {
    OptimizationHooks hooks;
    hooks.cancel = cancel;
    hooks.progress = [this](std::uint64_t done, std::uint64_t total) {
      {
        std::lock_guard hold(lock);
        progress.emplace_back(done, total);
      }
      // The lock is released first, so a slow callback does not hold up other threads, and one
      // that looks at this object may take the lock itself.
      if (on_progress) on_progress(done);
    };
    hooks.show_failure = [this](const std::string& title, const std::string& message) {
      std::lock_guard hold(lock);
      failures.emplace_back(title, message);
    };
    return hooks;
  }
};

// Two text pages around two scanned ones: a colour page of 4000 x 6000
// pixels and a grey one of 3000 x 4000.
Bytes mixed_script(const Scratch& scratch) {
  const Bytes text = text_pdf(scratch, {{"ACT ONE", "Enter the chorus, singing."}, {"Exeunt all but the fool."}});
  // The colour scan has 24,000,000 pixels and qualifies by that alone. The grey one has 12,000,000
  // and also needs a stream of 750,000 bytes, so its quality must stay high.
  const Bytes scans = img2pdf(scratch, {scan_jpeg(scratch, {4000, 6000, false, 92, 11}),
                                        scan_jpeg(scratch, {3000, 4000, true, 92, 12})});
  // The order given here is the page order: both text pages come first, then both scans.
  return merge_pdfs(scratch, {text, scans});
}

TEST(OptimizePdf, RewritesTheScansAndKeepsPagesAndText) {
  Scratch scratch;
  const Bytes input = mixed_script(scratch);
  Observed observed;
  const OptimizationResult result = optimize_pdf_for_import_blocking(shared(input), observed.hooks());
  ASSERT_FALSE(result.failure) << *result.failure;
  ASSERT_TRUE(result.rewritten);
  EXPECT_EQ(result.images_replaced, 2u);
  const Bytes& output = *result.rewritten;
  EXPECT_LT(output.size(), input.size() / 2);

  const ToolRun check = qpdf_check(scratch, output);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(pdf_page_count(output), pdf_page_count(input));
  EXPECT_EQ(pdf_text(scratch, output), pdf_text(scratch, input));

  // A multiset, because the order of the objects does not matter but a size that turned up twice
  // should show.
  std::multiset<std::string> decoded;
  for (const auto& image : stored_images(output)) {
    EXPECT_EQ(image.filter, "/DCTDecode");
    EXPECT_EQ(image.bits, 8);
    EXPECT_FALSE(image.has_decode_parms);
    const std::string header = djpeg_header(scratch, image.data);
    // The size djpeg finds in the data must be the one the dictionary states, and its P5 or P6
    // must fit the colour space. Replacing a stream without updating its dictionary would fail
    // here.
    EXPECT_EQ(header, fmt::format("{} {} {}", image.colour_space == "/DeviceGray" ? "P5" : "P6", image.width,
                                  image.height));
    decoded.insert(image.colour_space + " " + header);
  }
  // The longer side becomes 1600: 4000 * 1600 / 6000 rounds to 1067, and 3000 * 1600 / 4000 is
  // 1200.
  EXPECT_EQ(decoded, (std::multiset<std::string>{"/DeviceRGB P6 1067 1600", "/DeviceGray P5 1200 1600"}));
}

TEST(OptimizePdf, ReportsEveryImageOnceAfterTheTotal) {
  Scratch scratch;
  std::vector<Bytes> pages;
  for (std::uint32_t seed = 20; seed < 25; ++seed) pages.push_back(scan_jpeg(scratch, {3000, 3000, false, 92, seed}));
  Observed observed;
  const auto result = optimize_pdf_for_import_blocking(shared(img2pdf(scratch, pages)), observed.hooks());
  ASSERT_TRUE(result.rewritten);
  // One call announces the total with nothing done, then one follows for each of the five images.
  ASSERT_EQ(observed.progress.size(), 6u);
  EXPECT_EQ(observed.progress.front(), (std::pair<std::uint64_t, std::uint64_t>{0, 5}));
  // Workers may finish and report in any order, so the counts are compared as a set. Five calls
  // that give five different counts mean that none was repeated.
  std::set<std::uint64_t> counts;
  for (std::size_t i = 1; i < observed.progress.size(); ++i) {
    EXPECT_EQ(observed.progress[i].second, 5u);
    counts.insert(observed.progress[i].first);
  }
  EXPECT_EQ(counts, (std::set<std::uint64_t>{1, 2, 3, 4, 5}));
}

TEST(OptimizePdf, DictionaryEntriesBeyondTheImageFormatStay) {
  Scratch scratch;
  RawPdf pdf;
  // /DecodeParms belongs to the old JPEG data and must go with it, while /Interpolate and /Name
  // say nothing about the encoding and must survive.
  const int image = pdf.add_stream(
      "/Type /XObject /Subtype /Image /Width 4000 /Height 6000 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
      "/Filter /DCTDecode /DecodeParms << /ColorTransform 1 >> /Interpolate true /Name /Scan1",
      scan_jpeg(scratch, {4000, 6000, false, 90, 30}));
  add_image_page(pdf, image);
  Observed observed;
  const auto result = optimize_pdf_for_import_blocking(shared(pdf.bytes()), observed.hooks());
  ASSERT_TRUE(result.rewritten);
  const auto images = stored_images(*result.rewritten);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, 1067);
  EXPECT_EQ(images[0].height, 1600);
  EXPECT_FALSE(images[0].has_decode_parms);
  EXPECT_EQ(images[0].other_entries.at("/Interpolate"), "true");
  EXPECT_EQ(images[0].other_entries.at("/Name"), "/Scan1");
}

TEST(OptimizePdf, KeepsANewJpegWithFewerPixelsUpToFivePercentLarger) {
  struct Case {
    std::uint64_t new_pixels, old_pixels, new_length, old_length;
    bool kept;
  };
  // Five percent over 100,000 is 105,000, which is still kept; one byte more is not. Without a
  // drop in pixels even a 10-byte result is turned down, so both conditions have to hold.
  for (const Case& c : {Case{2'560'000, 9'000'000, 104'000, 100'000, true},
                        Case{2'560'000, 9'000'000, 105'000, 100'000, true},
                        Case{2'560'000, 9'000'000, 105'001, 100'000, false},
                        Case{2'560'000, 9'000'000, 106'000, 100'000, false},
                        Case{9'000'000, 9'000'000, 10, 100'000, false}}) {
    EXPECT_EQ(keeps_reencode(c.new_pixels, c.old_pixels, c.new_length, c.old_length), c.kept)
        << c.new_length << " after " << c.old_length;
  }
}

TEST(OptimizePdf, WhenNoReencodeIsSmallerThePdfIsLeftAsItIs) {
  Scratch scratch;
  // Compressed so hard that any honest re-encode is larger.
  RawPdf pdf;
  // The dictionary claims 4000 x 4000, so the image is picked, but the JPEG has 1600 x 1600 pixels
  // at quality 5. It already fits the target, so encoding again saves no pixels.
  add_image_page(pdf, pdf.add_stream("/Type /XObject /Subtype /Image /Width 4000 /Height 4000 /BitsPerComponent 8 "
                                     "/ColorSpace /DeviceRGB /Filter /DCTDecode",
                                     scan_jpeg(scratch, {1600, 1600, false, 5, 31})));
  Observed observed;
  const auto result = optimize_pdf_for_import_blocking(shared(pdf.bytes()), observed.hooks());
  EXPECT_FALSE(result.rewritten);
  EXPECT_FALSE(result.failure);
  EXPECT_TRUE(observed.failures.empty());
  // The two calls are the announcement of the total and the one image. Not keeping a re-encode is
  // a normal outcome, so no failure is reported.
  EXPECT_EQ(observed.progress.size(), 2u) << "the image still counts as processed";
}

// The scan's JPEG without its quantisation tables: its header reads, its
// pixels do not.
Bytes without_quantisation_tables(Bytes jpeg) {
  // The first two bytes are SOI, which has no length, so they are copied before the walk over the
  // segments starts.
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xff && jpeg[at + 1] != 0xda) {
    const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    // Segments are copied whole, with marker and length, except for the quantisation tables
    // (0xdb).
    if (jpeg[at + 1] != 0xdb) out.insert(out.end(), jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
    at += 2 + length;
  }
  // From SOS on the rest is copied unchanged; the pixel data has no segment lengths to walk by.
  out.insert(out.end(), jpeg.begin() + long(at), jpeg.end());
  return out;
}

TEST(OptimizePdf, OneImageThatDoesNotDecodeKeepsTheWholePdfAndTellsTheUser) {
  Scratch scratch;
  RawPdf pdf;
  const std::string entries =
      "/Type /XObject /Subtype /Image /Width 3000 /Height 3000 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
      "/Filter /DCTDecode";
  add_image_page(pdf, pdf.add_stream(entries, scan_jpeg(scratch, {3000, 3000, false, 95, 40})));
  // The broken image stands between two good ones, so the test shows that images which did
  // re-encode are not written out when another fails.
  add_image_page(pdf, pdf.add_stream(entries, without_quantisation_tables(scan_jpeg(scratch, {3000, 3000, false, 95, 41}))));
  add_image_page(pdf, pdf.add_stream(entries, scan_jpeg(scratch, {3000, 3000, false, 95, 42})));
  const Bytes input = pdf.bytes();
  Observed observed;
  const auto result = optimize_pdf_for_import_blocking(shared(input), observed.hooks());
  EXPECT_FALSE(result.rewritten);
  ASSERT_TRUE(result.failure);
  EXPECT_TRUE(result.failure->starts_with("Unable to decode embedded PDF image: ")) << *result.failure;
  // One notice for the whole run, however many images it had, and its text carries the same
  // failure as the result.
  ASSERT_EQ(observed.failures.size(), 1u);
  EXPECT_EQ(observed.failures[0].first, "PDF Optimization Failed");
  EXPECT_EQ(observed.failures[0].second,
            "The PDF could not be optimized: " + *result.failure + "\n\nThe original PDF will be used.");
}

TEST(OptimizePdf, AnImageTooLargeToDecodeFailsTheRun) {
  Bytes jpeg = padded_jpeg(0);
  for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xff && jpeg[at + 1] == 0xc0) {
      // The chained assignments set height and width alike: 60000 is 0xea60, so the high bytes
      // become 0xea and the low bytes 0x60.
      jpeg[at + 5] = jpeg[at + 7] = 60000 >> 8;
      jpeg[at + 6] = jpeg[at + 8] = 60000 & 0xff;
      break;
    }
  }
  RawPdf pdf;
  add_image_page(pdf, pdf.add_stream("/Type /XObject /Subtype /Image /Width 60000 /Height 60000 /BitsPerComponent 8 "
                                     "/ColorSpace /DeviceRGB /Filter /DCTDecode",
                                     jpeg));
  Observed observed;
  const auto result = optimize_pdf_for_import_blocking(shared(pdf.bytes()), observed.hooks());
  EXPECT_FALSE(result.rewritten);
  // At three bytes a pixel this is 10.8 billion bytes, more than 32 bits can count, so the size
  // has to be worked out in a wider type.
  EXPECT_EQ(result.failure, "Unable to decode embedded PDF image: a 60000x60000 image needs more than 512 MiB when decoded");
}

TEST(OptimizePdf, ACancelBeforeOrDuringTheRunKeepsThePdf) {
  Scratch scratch;
  std::vector<Bytes> pages;
  for (std::uint32_t seed = 50; seed < 54; ++seed) pages.push_back(scan_jpeg(scratch, {3000, 3000, false, 92, seed}));
  const Bytes input = img2pdf(scratch, pages);

  CancelFlag before{true};
  Observed untouched;
  EXPECT_FALSE(optimize_pdf_for_import_blocking(shared(input), untouched.hooks(&before)).rewritten);
  // With the flag set beforehand, not even the total is announced.
  EXPECT_TRUE(untouched.progress.empty());

  CancelFlag during{false};
  Observed observed;
  observed.on_progress = [&](std::uint64_t done) {
    // The call with 0 done only announces the total, so the flag is set once a first image has
    // been counted and the run is really under way.
    if (done >= 1) during.store(true);
  };
  const auto result = optimize_pdf_for_import_blocking(shared(input), observed.hooks(&during));
  EXPECT_FALSE(result.rewritten);
  // Cancelling is no failure: the result carries no message and the user sees no notice.
  EXPECT_FALSE(result.failure);
  EXPECT_TRUE(observed.failures.empty());
}

TEST(OptimizePdf, APdfWithoutLargeImagesIsLeftAlone) {
  Scratch scratch;
  Observed observed;
  const auto result = optimize_pdf_for_import_blocking(shared(text_pdf(scratch, {{"Prologue"}})), observed.hooks());
  EXPECT_FALSE(result.rewritten);
  // With nothing to re-encode there is no announcement either, not even one of zero images.
  EXPECT_TRUE(observed.progress.empty());
}

TEST(ImageWorkers, AllProcessorsButTwoAndNeverFewerThanTwo) {
  // From four processors on the count is processors - 2, so 5 gives 3 and 12 gives 10; below that
  // it stays at 2. Zero is what the standard library reports when it cannot tell the number.
  const std::pair<unsigned, unsigned> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {8, 6}, {12, 10}};
  for (auto [processors, threads] : cases) EXPECT_EQ(image_worker_count(processors), threads) << processors;
}

TEST(ImageWorkers, TheBudgetHoldsBackWorkThatWouldNotFit) {
  // Two leases of 40 make 80 and fit into 100; a third would make 120 and has to wait. So the peak
  // may not pass 80.
  DecodedBytesBudget budget(100);
  auto task = [&](std::size_t) {
    auto lease = budget.acquire(40);
    // Holding the lease for a moment makes the threads overlap. Without it they might hardly ever
    // meet at the budget, and the peak would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  EXPECT_FALSE(run_on_worker_threads(6, 30, task));
  EXPECT_LE(budget.peak(), 80u);
  // A lease gives its bytes back when it goes out of scope at the end of a task, so nothing may be
  // left over.
  EXPECT_EQ(budget.held(), 0u);
  // A request larger than the whole budget runs once nothing else is held.
  { auto alone = budget.acquire(500); EXPECT_EQ(budget.held(), 500u); }
}

}  // namespace
}  // namespace pdf_import
